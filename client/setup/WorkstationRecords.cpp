// The workstation's row of the computer table, and the espace it belongs to.
#include "client/setup/WorkstationRecords.h"

#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"

namespace {

// Reads the named column of a row as text.
auto text_column(const char *name) {
    // The lambda keeps the pointer, not a copy of the text; the callers here pass string literals.
    return [name](const SqlRow &row) { return row.text(name); };
}

} // namespace

LookUp<Usage> read_computer_usage(Database &db, std::uint32_t id_computer) {
    // The connection is held by a scope object for the whole look-up.
    const ScopedConnection connection(db);
    return look_up_row(
        db.first_row("SELECT `usage_computer` FROM `tab_computer` WHERE `id_computer`='%d';", id_computer),
        [](const SqlRow &row) {
            // Cast without a check, so a usage number the client does not know is kept as stored.
            return static_cast<Usage>(static_cast<std::uint32_t>(row.integer("usage_computer")));
        });
}

LookUp<QString> read_computer_name(Database &db, std::uint32_t id_computer) {
    const ScopedConnection connection(db);
    return look_up_row(
        db.first_row("SELECT `nom_computer` FROM `tab_computer` WHERE `id_computer`='%d' LIMIT 0,1;",
                     id_computer),
        text_column("nom_computer"));
}

QStringList unconfigured_computer_names(Database &db) {
    const ScopedConnection connection(db);
    QStringList names;
    // A statement that fails midway gives no list rather than part of one.
    if (!db.all_rows([&names](const SqlRow &row) { names << row.text("nom_computer"); },
                     "SELECT `nom_computer` FROM `tab_computer` WHERE `configurer_kiolan_computer`!='1'"))
        names.clear();
    return names;
}

namespace {

// The steps from a computer's name to its espace's, each one statement.
LookUp<QString> room_of_computer(Database &db, const QString &nom_computer) {
    return look_up_row(
        db.first_row("SELECT `id_salle` FROM `tab_computer` WHERE `nom_computer`='%s';", nom_computer),
        text_column("id_salle"));
}

LookUp<QString> espace_of_room(Database &db, const QString &id_salle) {
    return look_up_row(db.first_row("SELECT `id_espace` FROM `tab_salle` WHERE `id_salle`='%s';", id_salle),
                       text_column("id_espace"));
}

LookUp<QString> name_of_espace(Database &db, const QString &id_espace) {
    return look_up_row(
        db.first_row("SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`='%s';", id_espace),
        text_column("nom_espace"));
}

} // namespace

LookUp<QString> read_computer_espace(Database &db, const QString &nom_computer,
                                     bool go_on_after_failed_first) {
    const ScopedConnection connection(db);
    const LookUp<QString> salle = room_of_computer(db, nom_computer);
    if (salle.is_none() || (salle.is_failed() && !go_on_after_failed_first))
        return LookUp<QString>::none();
    const LookUp<QString> espace = espace_of_room(db, salle.value_or({}));
    if (espace.is_none())
        return LookUp<QString>::none();
    return name_of_espace(db, espace.value_or({}));
}

// Any step that does not find, whether none or failed, is returned as it is, so later steps run
// only with an id that was found.
LookUp<QString> look_up_computer_espace(Database &db, const QString &nom_computer) {
    const ScopedConnection connection(db);
    const LookUp<QString> salle = room_of_computer(db, nom_computer);
    if (!salle.is_found())
        return salle;
    const LookUp<QString> espace = espace_of_room(db, salle.value());
    if (!espace.is_found())
        return espace;
    return name_of_espace(db, espace.value());
}

SetupResult save_computer_setup(Database &db, const QString &nom_computer, Usage usage,
                                const QString &adresse_mac, const QString &adresse_ip,
                                const QString &nom_hote) {
    // The MAC file is written before connecting, so it is written even when the result is
    // settings_do_not_connect or update_failed.
    write_mac_config(adresse_mac);
    const ScopedConnection connection(db);
    if (!connection.connected())
        return SetupResult::settings_do_not_connect;
    // Sets configurer_kiolan_computer to '1', which takes the row out of
    // unconfigured_computer_names; every row with that name is updated, and zero rows still counts
    // as success.
    const bool updated =
        db.write("UPDATE `tab_computer` SET `usage_computer`='%d', `adresse_mac_computer`='%s', "
                 "`adresse_ip_computer`='%s', `nom_hote_computer`='%s', `configurer_kiolan_computer`='1' "
                 "WHERE `nom_computer`='%s' ",
                 usage, adresse_mac, adresse_ip, nom_hote, nom_computer);
    return updated ? SetupResult::bound : SetupResult::update_failed;
}
