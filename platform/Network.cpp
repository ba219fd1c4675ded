/*
 * Lists the machine's network interfaces other than loopback, each with its link-layer address and
 * first IPv4 address. It also gives the host name and resolves a host name to one IPv4 address.
 * All three go through getifaddrs, gethostname and getaddrinfo, whose lists are owned by the
 * deleters below so that they are freed on every return.
 */
#include "platform/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct IfaddrsDeleter {
    void operator()(ifaddrs *list) const { freeifaddrs(list); }
};
using IfaddrsList = std::unique_ptr<ifaddrs, IfaddrsDeleter>;

struct AddrinfoDeleter {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};
using AddrinfoList = std::unique_ptr<addrinfo, AddrinfoDeleter>;

// Only AF_PACKET entries carry the link-layer address; each interface has one.
std::optional<NetworkAdapter> adapter_of(const ifaddrs &entry) {
    if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_PACKET || (entry.ifa_flags & IFF_LOOPBACK))
        return std::nullopt;
    const auto *link = reinterpret_cast<const sockaddr_ll *>(entry.ifa_addr);
    NetworkAdapter adapter;
    // An address whose length differs from the adapter's fixed-size array is skipped rather than
    // copied short or past its end.
    if (link->sll_halen != adapter.hardware_address.size())
        return std::nullopt;
    adapter.name = QString::fromLocal8Bit(entry.ifa_name);
    std::copy_n(link->sll_addr, adapter.hardware_address.size(), adapter.hardware_address.begin());
    return adapter;
}

QString dotted(const in_addr &address) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

// The first IPv4 address the list gives the interface of that name.
QString ipv4_of(const ifaddrs *list, const char *interface_name) {
    // Called once for each adapter, this rescans the whole list, because the AF_INET entry may
    // come before or after the interface's AF_PACKET one.
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET &&
            std::strcmp(entry->ifa_name, interface_name) == 0)
            return dotted(reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr);
    return {};
}

} // namespace

std::vector<NetworkAdapter> LinuxNetwork::adapters() const {
    ifaddrs *raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return {};
    // Owned only after getifaddrs succeeded. Entry names point into the list, so they are copied
    // into QStrings before it is freed.
    const IfaddrsList list(raw);
    std::vector<NetworkAdapter> found;
    for (const ifaddrs *entry = list.get(); entry; entry = entry->ifa_next) {
        if (auto adapter = adapter_of(*entry)) {
            adapter->ipv4 = ipv4_of(list.get(), entry->ifa_name);
            found.push_back(std::move(*adapter));
        }
    }
    return found;
}

std::optional<QString> LinuxNetwork::host_name() const {
    char name[256] = {};
    // A name cut to the buffer may come back without its terminator.
    if (gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(name);
}

std::optional<QString> LinuxNetwork::ipv4_address(const QString &host) const {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *raw = nullptr;
    if (getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &raw) != 0)
        return std::nullopt;
    const AddrinfoList answer(raw);
    if (!answer || !answer->ai_addr)
        return std::nullopt;
    // Only the first answer is used. With AF_INET in the hints, every answer is a sockaddr_in, so
    // the cast holds.
    const QString text = dotted(reinterpret_cast<const sockaddr_in *>(answer->ai_addr)->sin_addr);
    // A failed conversion gives an empty text, which is reported as none rather than as an empty
    // address.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace platform
