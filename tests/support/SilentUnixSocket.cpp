/*
 * Binds a Unix socket at a path and hands accepting to a background thread. That thread keeps
 * every connection in connections_, under mutex_, until the destructor runs. A pipe lets the
 * destructor wake the thread out of poll before the sockets close.
 */
#include "tests/support/SilentUnixSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

SilentUnixSocket::SilentUnixSocket(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The path must leave room for the terminating zero that the zeroed address supplies. A longer
    // path leaves fd_ at -1, so listening() is false.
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
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    acceptor_ = std::thread([this] { accept_all(); });
}

SilentUnixSocket::~SilentUnixSocket() {
    if (fd_ < 0)
        return;
    ::close(wake_[1]);
    // Closing the pipe's write end makes its read end report a hang-up, which ends accept_all.
    // Joining before closing fd_ keeps the thread from polling a closed descriptor.
    acceptor_.join();
    ::close(wake_[0]);
    ::close(fd_);
    for (const int connection : connections_)
        ::close(connection);
}

void SilentUnixSocket::accept_all() {
    for (;;) {
        pollfd watched[] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // poll waits with no timeout, so only an error or the wake pipe ends the loop.
        if (::poll(watched, 2, -1) < 0 || watched[1].revents != 0)
            return;
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and the wait starts again.
        if (connection < 0)
            continue;
        const std::lock_guard lock(mutex_);
        connections_.push_back(connection);
    }
}

int SilentUnixSocket::accepted() const {
    const std::lock_guard lock(mutex_);
    return int(connections_.size());
}
