#pragma once

#include <QtGlobal>

// A database host that never answers: a listening socket that never accepts.
// The kernel completes each connection from its backlog, and no greeting ever
// comes, as with a host that is stuck or whose packets are dropped. Bound to
// another loopback address than the test server's, on the same port.
class SilentHost {
public:
    SilentHost(const char *address, quint16 port);
    ~SilentHost();
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;
    bool listening() const { return listening_; }

    // The port the client library connects to, as the test server's environment sets it.
    static quint16 database_port();

private:
    int fd_;
    bool listening_ = false;
};
