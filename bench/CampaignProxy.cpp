/*
 * Relays each connection accepted on the loopback listener to the server port through two pump
 * threads, one per direction, which share a Link holding both sockets. The acceptor polls the
 * listener every 200 ms so that the destructor's stopping flag is seen, and each pump polls its
 * source every 100 ms so that its link's over flag is seen. Every pump reads the delay and hold
 * settings again for each chunk, so changing them also affects connections already open. cut_all
 * and the destructor reach the links through weak pointers kept under the mutex, which skips links
 * already freed.
 */
#include "bench/CampaignProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

// Both ends of one relayed connection; closed when the last pump lets go.
struct CampaignProxy::Link {
    // The descriptors stay open until the last owner lets go, after both pumps have left, so
    // neither pump can lose a descriptor the other one is still polling.
    int client = -1, server = -1;
    std::atomic<bool> over{false};
    // Shutting down both sockets wakes the other pump's poll and makes its recv see the end, so
    // one direction ending ends both.
    void end() {
        over = true;
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    }
    ~Link() {
        ::close(client);
        ::close(server);
    }
};

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Loops because send may write only part of the chunk. With MSG_NOSIGNAL, a peer that is gone
// gives an error rather than SIGPIPE, and the result is then false.
bool send_all(int fd, const char *data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

CampaignProxy::CampaignProxy(std::uint16_t server_port) : server_port_(server_port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into port_.
    sockaddr_in a = loopback(0);
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener_, 128) != 0)
        throw std::runtime_error("the relay cannot listen on loopback");
    socklen_t size = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &size);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The hold is lifted and every link cut before the joins, so pumps waiting on a hold or a poll
// leave their loops. pumps_ is only walked after the acceptor has joined, so nothing adds to it
// meanwhile.
CampaignProxy::~CampaignProxy() {
    stopping_ = true;
    held_ = false;
    cut_all();
    acceptor_.join();
    for (std::thread &t : pumps_)
        t.join();
    ::close(listener_);
}

void CampaignProxy::cut_all() {
    const std::lock_guard lock(mutex_);
    for (const std::weak_ptr<Link> &weak : links_)
        if (const std::shared_ptr<Link> link = weak.lock())
            link->end();
}

void CampaignProxy::accept_loop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(server_port_);
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(link->server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The server down: the workstation sees its connection refused, as it would.
        if (::connect(link->server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0)
            continue;
        // Reached only when the connect succeeded. On failure the link is dropped at the continue,
        // and its destructor closes the client socket too.
        const std::lock_guard lock(mutex_);
        links_.push_back(link);
        pumps_.emplace_back([this, link] { pump(link, link->client, link->server); });
        pumps_.emplace_back([this, link] { pump(link, link->server, link->client); });
    }
}

void CampaignProxy::pump(const std::shared_ptr<Link> &link, int from, int to) {
    char buffer[16384];
    while (!link->over) {
        pollfd p{from, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        const auto arrived = std::chrono::steady_clock::now();
        // The delay counts from the chunk's arrival: with 300 ms, a chunk received at t goes out
        // no earlier than t + 300 ms. One thread handles each direction, so chunks keep their
        // order.
        std::this_thread::sleep_until(arrived + std::chrono::milliseconds(delay_ms_.load()));
        while (held_ && !link->over)
            std::this_thread::sleep_for(20ms);
        if (link->over || !send_all(to, buffer, n))
            break;
    }
    // A stop for any reason (end of stream, error or cut) ends the whole link, both directions.
    link->end();
}
