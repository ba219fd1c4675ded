/*
 * Gives the database access object the workstation's network identity through the platform's
 * network service: the adapter count, an adapter's hardware address as text, the host name and its
 * IPv4 address.
 */
#include "client/database/Acces_bdd.h"

#include "platform/Network.h"
#include "platform/Platform.h"

namespace {

// The field that receives the host name holds 99 characters.
constexpr qsizetype host_name_capacity = 99;

// Six bytes as upper-case hexadecimal pairs joined by dashes, as in 00-1A-2B-3C-4D-5E.
QString mac_text(const std::array<std::uint8_t, 6> &address) {
    return QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
                             address[4], address[5]);
}

} // namespace

int Acces_bdd::count_adapters() const {
    return static_cast<int>(platform_.network->adapters().size());
}

void Acces_bdd::adapter_mac_text(int index, QString &adresse_mac) const {
    const auto adapters = platform_.network->adapters();
    // An index outside the adapter list leaves adresse_mac as it was.
    if (index >= 0 && static_cast<std::size_t>(index) < adapters.size())
        adresse_mac = mac_text(adapters[static_cast<std::size_t>(index)].hardware_address);
}

// Both texts are cleared first, but failure_flag is only ever set to 1, never reset, so a reused
// flag keeps an earlier 1.
void Acces_bdd::get_host_identity(QString &adresse_ip, QString &nom_hote, int &failure_flag) const {
    adresse_ip.clear();
    nom_hote.clear();
    const auto name = platform_.network->host_name();
    if (!name) {
        failure_flag = 1;
        return;
    }
    // The full name is resolved; only the recorded copy is cut to its field.
    nom_hote = name->left(host_name_capacity);
    // The address is resolved from the full name; when none is found, nom_hote stays filled while
    // adresse_ip stays empty.
    if (const auto address = platform_.network->ipv4_address(*name))
        adresse_ip = *address;
    else
        failure_flag = 1;
}
