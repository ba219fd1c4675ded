#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A relay to the test server (127.0.0.1 on its port) from another loopback
// address on the same port, that a test cuts as a network does: every
// connection in flight loses its client's side, so that the client sees its
// answer lost, while the server's side stays open and the server goes on with
// what it was sent; new connections are refused until the relay opens again.
class TcpRelay {
public:
    TcpRelay(const char *address, quint16 port);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    bool listening() const { return listening_; }
    // Cuts the connections in flight on the client's side and refuses new ones.
    void cut();
    // Takes new connections again.
    void open();

private:
    struct Pair {
        int client;
        int server;
    };
    void relay();
    bool listen_again();
    void accept_one();
    // Passes what one side sent to the other; false when either side ended.
    static bool pass(int from, int to);

    const char *address_;
    quint16 port_;
    std::mutex mutex_;
    int listener_ = -1;
    bool listening_ = false;
    std::vector<Pair> pairs_;
    std::vector<int> held_server_sides_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
