#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Network;
}

// The MAC texts ("00-1A-2B-3C-4D-5E") of the workstation's adapters with a
// 6-byte hardware address, loopback excluded, in the system's order; asked
// afresh from the system at every call, empty when it cannot list them.
QStringList adapter_mac_texts(const platform::Network &network);

// The workstation's host name and IPv4 address.
struct HostIdentity {
    QString adresse_ip;
    QString nom_hote;    // at most 99 characters, as the computer table records it
    bool failed = false; // the name or an address could not be obtained
};
// The address is that of the adapter with the MAC text adresse_mac, the one the
// workstation is known by; when that adapter has none, the first IPv4 address
// the host name resolves to; when the name does not resolve either, the first
// address of any adapter. (On Debian the host name resolves to a loopback
// address, 127.0.1.1, and a machine may have no entry for it at all.) It fails
// only without a host name or without any address.
HostIdentity get_host_identity(const platform::Network &network, const QString &adresse_mac);
