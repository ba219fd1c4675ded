#pragma once

#include <QString>

#include <mutex>
#include <thread>
#include <vector>

// A local service that takes every connection and never answers, as a
// speech-dispatcher or a sound server that hangs: a Unix socket at path whose
// connections are accepted and held open, and nothing is ever written.
class SilentUnixSocket {
public:
    explicit SilentUnixSocket(const QString &path);
    ~SilentUnixSocket();
    SilentUnixSocket(const SilentUnixSocket &) = delete;
    SilentUnixSocket &operator=(const SilentUnixSocket &) = delete;

    bool listening() const { return fd_ >= 0; }
    // The connections accepted so far.
    int accepted() const;

private:
    void accept_all();

    int fd_ = -1;
    // Written to at the end, to wake the acceptor.
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<int> connections_;
    std::thread acceptor_;
};
