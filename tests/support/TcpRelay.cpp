/*
 * Relays TCP connections from a second loopback address to the test server on the same port. One
 * background thread polls the listener, a wake pipe and both sides of each pair. cut and open,
 * called from the test's thread, change listener_ and pairs_ under mutex_, then write to the pipe
 * so the thread rebuilds its poll set. The destructor sets stop_, wakes the thread and joins it
 * before closing every descriptor, including the server sides that cut kept.
 */
#include "tests/support/TcpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in address_of(const char *address, quint16 port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    return where;
}

bool write_all(int fd, const char *data, ssize_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test program. A send of 0 also counts as failure, so the loop cannot spin.
        const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

TcpRelay::TcpRelay(const char *address, quint16 port) : address_(address), port_(port) {
    // Without the wake pipe no thread starts and listening() stays false.
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    listening_ = listen_again();
    thread_ = std::thread([this] { relay(); });
}

TcpRelay::~TcpRelay() {
    stop_ = true;
    // The write wakes poll at once instead of after its 1 s timeout.
    if (wake_[1] >= 0)
        (void)::write(wake_[1], "x", 1);
    if (thread_.joinable())
        thread_.join();
    const std::lock_guard lock(mutex_);
    for (const Pair &pair : pairs_) {
        ::close(pair.client);
        ::close(pair.server);
    }
    for (const int fd : held_server_sides_)
        ::close(fd);
    if (listener_ >= 0)
        ::close(listener_);
    for (const int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

bool TcpRelay::listen_again() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets open() bind the same address again after cut closed the listener.
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in where = address_of(address_, port_);
    return listener_ >= 0 &&
           ::bind(listener_, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0 &&
           ::listen(listener_, 16) == 0;
}

void TcpRelay::cut() {
    const std::lock_guard lock(mutex_);
    // Shutting down before closing ends the client's side at once, so the client sees its answer
    // lost.
    for (const Pair &pair : pairs_) {
        ::shutdown(pair.client, SHUT_RDWR);
        ::close(pair.client);
        // The server's side stays open, so the server sees no disconnect and finishes what it was
        // sent. The destructor closes these sides.
        held_server_sides_.push_back(pair.server);
    }
    // With the listener closed, connections to the address are refused until open(). The value -1
    // tells relay and open that there is no listener.
    pairs_.clear();
    ::close(listener_);
    listener_ = -1;
    (void)::write(wake_[1], "x", 1);
}

void TcpRelay::open() {
    const std::lock_guard lock(mutex_);
    // open() only rebinds when cut left no listener, so a second call keeps the one that is
    // running.
    if (listener_ < 0)
        listening_ = listen_again();
    (void)::write(wake_[1], "x", 1);
}

void TcpRelay::accept_one() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in where = address_of("127.0.0.1", port_);
    // A client whose server side cannot be made or connected is closed at once.
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    pairs_.push_back({client, server});
}

bool TcpRelay::pass(int from, int to) {
    char buffer[16384];
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    // A recv of 0 (the side closed), a recv error or a failed write to the other side ends the
    // pair.
    return got > 0 && write_all(to, buffer, got);
}

void TcpRelay::relay() {
    while (!stop_) {
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}};
        {
            const std::lock_guard lock(mutex_);
            if (listener_ >= 0)
                watched.push_back({listener_, POLLIN, 0});
            for (const Pair &pair : pairs_) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
        }
        // poll runs without the lock, so cut and open can take it meanwhile. The 1 s timeout also
        // lets stop_ be checked when nothing happens.
        if (::poll(watched.data(), watched.size(), 1000) <= 0)
            continue;
        const std::lock_guard lock(mutex_);
        for (const pollfd &ready : watched) {
            if (ready.revents == 0)
                continue;
            if (ready.fd == wake_[0]) {
                // The pipe is drained in chunks of 64 bytes. Any wake left over only makes the
                // next poll return at once.
                char drained[64];
                (void)::read(wake_[0], drained, sizeof drained);
            } else if (ready.fd == listener_) {
                // listener_ is compared under the lock, so a listener that cut closed meanwhile is
                // no longer matched here.
                accept_one();
            } else {
                // A pair cut meanwhile is no longer in pairs_: nothing is passed for it.
                for (auto pair = pairs_.begin(); pair != pairs_.end(); ++pair) {
                    if (ready.fd != pair->client && ready.fd != pair->server)
                        continue;
                    const bool from_client = ready.fd == pair->client;
                    if (!pass(ready.fd, from_client ? pair->server : pair->client)) {
                        ::close(pair->client);
                        ::close(pair->server);
                        // erase invalidates pair, and the break leaves the loop before pair is
                        // used again.
                        pairs_.erase(pair);
                    }
                    break;
                }
            }
        }
    }
}
