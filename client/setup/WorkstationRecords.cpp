// The workstation's row of the computer table, and the espace it belongs to.
#include "client/database/Acces_bdd.h"

namespace {

// The computers no workstation is bound to yet; listed in the server's order.
constexpr const char *unconfigured_computers =
    "SELECT `nom_computer` FROM `tab_computer` WHERE `configurer_kiolan_computer`!='1'";

// One step of a look-up chain: a first row copies its text column into value
// with status 0, no row gives status 1, a failed statement changes nothing.
template <typename Arg>
void look_up_text(Acces_bdd &db, const char *tmpl, const Arg &arg, QString &value, std::uint32_t &status) {
    if (const auto row = db.first_row(tmpl, arg)) {
        value = row->text(0);
        status = 0;
    } else if (db.last_statement_ok()) {
        status = 1;
    }
}

} // namespace

void Acces_bdd::read_computer_usage(std::uint32_t id_computer, std::uint32_t &usage, std::uint32_t &status) {
    connect();
    if (const auto row =
            first_row("SELECT `usage_computer` FROM `tab_computer` WHERE `id_computer`='%d';", id_computer)) {
        usage = static_cast<std::uint32_t>(row->integer(0));
        status = 1;
    } else if (last_statement_ok()) {
        usage = 0;
        status = 0;
    }
    disconnect();
}

void Acces_bdd::read_computer_name(std::uint32_t id_computer, QString &nom_computer, std::uint32_t &status) {
    connect();
    look_up_text(*this, "SELECT `nom_computer` FROM `tab_computer` WHERE `id_computer`='%d' LIMIT 0,1;",
                 id_computer, nom_computer, status);
    disconnect();
}

std::int32_t Acces_bdd::count_unconfigured_computers() {
    connect();
    const std::int32_t count = row_count(unconfigured_computers);
    disconnect();
    return count;
}

QString Acces_bdd::unconfigured_computer_name(int index) {
    connect();
    const auto row = indexed_row(index, unconfigured_computers);
    disconnect();
    return row ? row->text(0) : QString();
}

void Acces_bdd::read_computer_espace(const QString &nom_computer, QString &nom_espace,
                                     std::uint32_t &status) {
    connect();
    QString id_salle, id_espace;
    look_up_text(*this, "SELECT `id_salle` FROM `tab_computer` WHERE `nom_computer`='%s';", nom_computer,
                 id_salle, status);
    if (status == 0)
        look_up_text(*this, "SELECT `id_espace` FROM `tab_salle` WHERE `id_salle`='%s';", id_salle, id_espace,
                     status);
    if (status == 0)
        look_up_text(*this, "SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`='%s';", id_espace,
                     nom_espace, status);
    disconnect();
}

int Acces_bdd::save_computer_setup(const QString &nom_computer, std::uint32_t usage,
                                   const QString &adresse_mac, const QString &adresse_ip,
                                   const QString &nom_hote) {
    write_mac_config(adresse_mac);
    int result = 2;
    if (connect() == 0)
        result =
            write("UPDATE `tab_computer` SET `usage_computer`='%d', `adresse_mac_computer`='%s', "
                  "`adresse_ip_computer`='%s', `nom_hote_computer`='%s', `configurer_kiolan_computer`='1' "
                  "WHERE `nom_computer`='%s' ",
                  usage, adresse_mac, adresse_ip, nom_hote, nom_computer)
                ? 1
                : 0;
    disconnect();
    return result;
}
