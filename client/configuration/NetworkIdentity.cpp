#include "client/configuration/NetworkIdentity.h"

#include "platform/Network.h"

namespace {

// The computer table records a host name of at most 99 characters.
constexpr qsizetype host_name_capacity = 99;

QString mac_text(const std::array<std::uint8_t, 6> &address) {
    return QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
                             address[4], address[5]);
}

// The first IPv4 address of any adapter; empty when none has one.
QString first_adapter_ipv4(const platform::Network &network) {
    for (const platform::NetworkAdapter &adapter : network.adapters())
        if (!adapter.ipv4.isEmpty())
            return adapter.ipv4;
    return {};
}

// The IPv4 address of the adapter with that MAC text; empty when there is none.
QString adapter_ipv4(const platform::Network &network, const QString &adresse_mac) {
    for (const platform::NetworkAdapter &adapter : network.adapters())
        if (mac_text(adapter.hardware_address) == adresse_mac)
            return adapter.ipv4;
    return {};
}

} // namespace

QStringList adapter_mac_texts(const platform::Network &network) {
    QStringList texts;
    for (const platform::NetworkAdapter &adapter : network.adapters())
        texts << mac_text(adapter.hardware_address);
    return texts;
}

HostIdentity get_host_identity(const platform::Network &network, const QString &adresse_mac) {
    HostIdentity identity;
    const auto name = network.host_name();
    if (!name) {
        identity.failed = true;
        return identity;
    }
    // The full name is resolved; only the recorded copy is cut to its column.
    identity.nom_hote = name->left(host_name_capacity);
    identity.adresse_ip = adapter_ipv4(network, adresse_mac);
    if (identity.adresse_ip.isEmpty())
        identity.adresse_ip = network.ipv4_address(*name).value_or(QString());
    if (identity.adresse_ip.isEmpty())
        identity.adresse_ip = first_adapter_ipv4(network);
    identity.failed = identity.adresse_ip.isEmpty();
    return identity;
}
