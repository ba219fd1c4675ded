// The workstation's row of the computer table, and the espace it belongs to.
#include "client/setup/WorkstationRecords.h"

#include "client/database/ConfigFiles.h"
#include "client/database/Database.h"

namespace {

// The computers no workstation is bound to yet; listed in the server's order.
constexpr const char *unconfigured_computers =
    "SELECT `nom_computer` FROM `tab_computer` WHERE `configurer_kiolan_computer`!='1'";

// One step of a look-up chain: a first row copies its text column into value
// with status 0, no row gives status 1, a failed statement changes nothing.
void look_up_text(const RowAnswer &answer, QString &value, std::uint32_t &status) {
    if (answer) {
        value = answer->text(0);
        status = 0;
    } else if (!answer.failed()) {
        status = 1;
    }
}

} // namespace

void read_computer_usage(Database &db, std::uint32_t id_computer, std::uint32_t &usage,
                         std::uint32_t &status) {
    const ScopedConnection connection(db);
    const RowAnswer row =
        db.first_row("SELECT `usage_computer` FROM `tab_computer` WHERE `id_computer`='%d';", id_computer);
    if (row) {
        usage = static_cast<std::uint32_t>(row->integer(0));
        status = 1;
    } else if (!row.failed()) {
        usage = 0;
        status = 0;
    }
}

void read_computer_name(Database &db, std::uint32_t id_computer, QString &nom_computer,
                        std::uint32_t &status) {
    const ScopedConnection connection(db);
    look_up_text(db.first_row("SELECT `nom_computer` FROM `tab_computer` WHERE `id_computer`='%d' LIMIT 0,1;",
                              id_computer),
                 nom_computer, status);
}

std::int32_t count_unconfigured_computers(Database &db) {
    const ScopedConnection connection(db);
    return db.row_count(unconfigured_computers).value_or(0);
}

QString unconfigured_computer_name(Database &db, int index) {
    const ScopedConnection connection(db);
    const RowAnswer row = db.indexed_row(index, unconfigured_computers);
    return row ? row->text(0) : QString();
}

QStringList unconfigured_computer_names(Database &db) {
    const ScopedConnection connection(db);
    QStringList names;
    // A statement that fails midway gives no list rather than part of one.
    if (!db.all_rows([&names](const SqlRow &row) { names << row.text(0); }, unconfigured_computers))
        names.clear();
    return names;
}

void read_computer_espace(Database &db, const QString &nom_computer, QString &nom_espace,
                          std::uint32_t &status) {
    const ScopedConnection connection(db);
    QString id_salle, id_espace;
    look_up_text(
        db.first_row("SELECT `id_salle` FROM `tab_computer` WHERE `nom_computer`='%s';", nom_computer),
        id_salle, status);
    if (status == 0)
        look_up_text(db.first_row("SELECT `id_espace` FROM `tab_salle` WHERE `id_salle`='%s';", id_salle),
                     id_espace, status);
    if (status == 0)
        look_up_text(db.first_row("SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`='%s';", id_espace),
                     nom_espace, status);
}

int save_computer_setup(Database &db, const QString &nom_computer, std::uint32_t usage,
                        const QString &adresse_mac, const QString &adresse_ip, const QString &nom_hote) {
    write_mac_config(adresse_mac);
    const ScopedConnection connection(db);
    int result = 2;
    if (connection.connected())
        result =
            db.write("UPDATE `tab_computer` SET `usage_computer`='%d', `adresse_mac_computer`='%s', "
                     "`adresse_ip_computer`='%s', `nom_hote_computer`='%s', `configurer_kiolan_computer`='1' "
                     "WHERE `nom_computer`='%s' ",
                     usage, adresse_mac, adresse_ip, nom_hote, nom_computer)
                ? 1
                : 0;
    return result;
}
