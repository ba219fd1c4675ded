#pragma once

// A TCP relay on loopback between the workstations and the database server,
// through which the campaign puts faults on the path: every chunk held back a
// delay, all traffic held (as a link that loses every packet until it comes
// back, TCP resending), or every connection cut. It needs no privilege, so the
// campaign runs the same as root, as a user and on CI.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CampaignProxy {
public:
    // Listens on a free port of 127.0.0.1 and relays to server_port there.
    explicit CampaignProxy(std::uint16_t server_port);
    ~CampaignProxy();
    CampaignProxy(const CampaignProxy &) = delete;
    CampaignProxy &operator=(const CampaignProxy &) = delete;

    std::uint16_t port() const { return port_; }

    void set_delay_ms(int ms) { delay_ms_ = ms; }
    void set_held(bool held) { held_ = held; }
    // Every relayed connection closed at once, both ways.
    void cut_all();

    struct Link;

private:
    void accept_loop();
    void pump(const std::shared_ptr<Link> &link, int from, int to);

    std::uint16_t server_port_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<int> delay_ms_{0};
    std::atomic<bool> held_{false};
    std::mutex mutex_;
    std::vector<std::weak_ptr<Link>> links_;
    std::vector<std::thread> pumps_;
    std::thread acceptor_;
};
