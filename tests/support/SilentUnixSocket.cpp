#include "tests/support/SilentUnixSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

SilentUnixSocket::SilentUnixSocket(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof where.sun_path))
        return;
    std::memcpy(where.sun_path, name.constData(), name.size());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 || ::listen(fd_, 16) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    acceptor_ = std::thread([this] { accept_all(); });
}

SilentUnixSocket::~SilentUnixSocket() {
    if (fd_ < 0)
        return;
    // Wakes the acceptor out of accept(), which then fails.
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    ::close(fd_);
    for (const int connection : connections_)
        ::close(connection);
}

void SilentUnixSocket::accept_all() {
    for (;;) {
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        const std::lock_guard lock(mutex_);
        connections_.push_back(connection);
    }
}

int SilentUnixSocket::accepted() const {
    const std::lock_guard lock(mutex_);
    return int(connections_.size());
}
