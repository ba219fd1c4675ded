#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// A network adapter by which the shared database may know the workstation.
struct NetworkAdapter {
    QString name;
    std::array<std::uint8_t, 6> hardware_address{};
    QString ipv4; // its first IPv4 address as dotted text; empty when it has none
};

// The workstation's network adapters and host identity. Every call asks the
// system afresh: adapters come and go while the client runs.
class Network {
public:
    virtual ~Network() = default;
    // Adapters with a 6-byte hardware address, loopback excluded, in the system's
    // order; empty when there is none or the system cannot list them.
    virtual std::vector<NetworkAdapter> adapters() const = 0;
    // Nothing when the system gives no host name.
    virtual std::optional<QString> host_name() const = 0;
    // The first IPv4 address of a host as dotted text; nothing when it does not resolve.
    virtual std::optional<QString> ipv4_address(const QString &host) const = 0;
};

// getifaddrs (AF_PACKET entries) for the adapters; gethostname, getaddrinfo and
// inet_ntop for the host identity.
class LinuxNetwork : public Network {
public:
    std::vector<NetworkAdapter> adapters() const override;
    std::optional<QString> host_name() const override;
    std::optional<QString> ipv4_address(const QString &host) const override;
};

} // namespace platform
