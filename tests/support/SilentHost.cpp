/*
 * Opens, binds and listens on an IPv4 socket in the constructor and closes it in the destructor.
 * Nothing ever accepts on it.
 */
#include "tests/support/SilentHost.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentHost::SilentHost(const char *address, quint16 port)
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    // SO_REUSEADDR lets the bind succeed while earlier sockets on that address and port linger.
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&where), sizeof where) == 0 &&
                 ::listen(fd_, 16) == 0;
}

SilentHost::~SilentHost() {
    if (fd_ >= 0)
        ::close(fd_);
}

quint16 SilentHost::database_port() {
    // toUShort gives 0 when the variable is unset or is not a number.
    return qgetenv("MYSQL_TCP_PORT").toUShort();
}
