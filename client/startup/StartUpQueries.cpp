/*
 * Runs the start-up look-ups in a fixed order: the host identity from the MAC file, then the
 * workstation's bound row, name and espace, then the espace's settings, its usage and, for a
 * visitor workstation, its message. Each database look-up ends as found, none or failed. The first
 * one that does not find stops the chain and marks set-up as required, with the database
 * unreachable when it failed. Every step writes into one StartUpFindings passed by reference, so
 * later steps see what earlier ones set.
 */
#include "client/startup/StartUpQueries.h"

#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "client/database/Database.h"
#include "client/setup/WorkstationRecords.h"

LookUp<BoundComputer> find_workstation(Database &db, const QString &adresse_mac) {
    const ScopedConnection connection(db);
    return look_up_row(
        db.first_row("SELECT `id_computer`, `configurer_kiolan_computer` FROM `tab_computer` WHERE "
                     "`adresse_mac_computer`= '%s' AND `configurer_kiolan_computer`='1' LIMIT 0,1",
                     adresse_mac),
        [](const SqlRow &row) {
            // Both columns are cast to unsigned 32 bits; the query only matches rows whose
            // configurer_kiolan_computer is 1.
            return BoundComputer{static_cast<std::uint32_t>(row.integer("id_computer")),
                                 static_cast<std::uint32_t>(row.integer("configurer_kiolan_computer"))};
        });
}

namespace {

SpaceSettings space_settings(const SqlRow &row) {
    SpaceSettings settings;
    // Each flag is true only for the integer 1; any other value, 2 included, reads as false, while
    // bloquage_touche_logiciel keeps its integer.
    settings.config_menu_logiciel = row.integer("config_menu_logiciel") == 1;
    settings.page_inscription_logiciel = row.integer("page_inscription_logiciel") == 1;
    settings.page_renseignement_logiciel = row.integer("page_renseignement_logiciel") == 1;
    settings.bloquage_touche_logiciel = static_cast<std::uint32_t>(row.integer("bloquage_touche_logiciel"));
    settings.affichage_temps_logiciel = row.integer("affichage_temps_logiciel") == 1;
    settings.deconnexion_auto_logiciel = row.integer("deconnexion_auto_logiciel") == 1;
    return settings;
}

} // namespace

LookUp<SpaceSettings> read_logiciel_config(Database &db) {
    const ScopedConnection connection(db);
    std::optional<SpaceSettings> last;
    // Every row overwrites last, so with several rows the settings of the last one returned win.
    const bool answered = db.all_rows(
        [&last](const SqlRow &row) { last = space_settings(row); },
        "SELECT `config_menu_logiciel`, `page_inscription_logiciel`, `page_renseignement_logiciel`, "
        "`bloquage_touche_logiciel`, `affichage_temps_logiciel`, `deconnexion_auto_logiciel` FROM "
        "`tab_config_logiciel`;");
    // A statement that fails gives failed, with the database's last error; a table with no row
    // gives none, not failed.
    if (!answered)
        return LookUp<SpaceSettings>::failed(db.last_error());
    return last ? LookUp<SpaceSettings>::found(*last) : LookUp<SpaceSettings>::none();
}

LookUp<SpaceMessage> show_space_message(Database &db, const QString &nom_espace) {
    const ScopedConnection connection(db);
    SpaceMessage message;
    const RowAnswer espace =
        db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `nom_espace`='%s';", nom_espace);
    if (espace.failed())
        return LookUp<SpaceMessage>::failed(espace.reason());
    // An espace that is not found has no message.
    if (!espace)
        return LookUp<SpaceMessage>::found(message);
    const RowAnswer own =
        db.first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE `espace_message`='%s' "
                     "AND `status_message`='0' ORDER BY `id_message` DESC;",
                     espace->text("id_espace"));
    if (own.failed())
        return LookUp<SpaceMessage>::failed(own.reason());
    if (own)
        message = {own->text("corp_message"), true};
    // Asked even when the espace has its own message, and overwrites it when found: the open
    // message for espace 0 wins over the espace's own.
    const RowAnswer everyone = db.first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE "
                                            "`espace_message`='0' AND `status_message`='0' ORDER BY "
                                            "`id_message` DESC;");
    if (everyone.failed())
        return LookUp<SpaceMessage>::failed(everyone.reason());
    if (everyone)
        message = {everyone->text("corp_message"), true};
    return LookUp<SpaceMessage>::found(message);
}

namespace {

// Whether the sequence goes on after a look-up: only when it found. One that
// found nothing requires the set-up; one that failed also says the database
// cannot be used now, whatever a later probe would say.
template <typename T> bool go_on_after(const LookUp<T> &look_up, StartUpFindings &found) {
    if (look_up.is_found())
        return true;
    // For example, a look-up that found nothing sets setup_required with db_unreachable false, and
    // a failed one sets both true; either way the caller returns, so no later look-up runs.
    found.setup_required = true;
    found.db_unreachable = look_up.is_failed();
    return false;
}

// The MAC file and the host identity, asked of no database: false when they
// call for set-up.
bool identify_host(const platform::Network &network, WorkstationIdentity &id) {
    const std::optional<StoredMac> stored = read_mac_config(network);
    // A missing file leaves the address from the last start-up in place; a file bound to another
    // machine still sets it, but calls for set-up.
    if (stored)
        id.adresse_mac = stored->adresse_mac;
    if (!stored || stored->adapter == StoredMac::Adapter::other_machine)
        return false;
    const HostIdentity host = get_host_identity(network, id.adresse_mac);
    id.adresse_ip = host.adresse_ip;
    id.nom_hote = host.nom_hote;
    return !host.failed;
}

// The workstation's row, name and espace.
bool identify_workstation(Database &db, StartUpFindings &found) {
    WorkstationIdentity &id = found.identity;
    const LookUp<BoundComputer> bound = find_workstation(db, id.adresse_mac);
    if (!go_on_after(bound, found))
        return false;
    // Taken only after the row was found, so a look-up that stops here leaves the zeros set by
    // look_up_workstation.
    id.id_computer = bound.value().id_computer;
    id.configurer_kiolan_computer = bound.value().configurer_kiolan_computer;
    const LookUp<QString> name = read_computer_name(db, id.id_computer);
    if (!go_on_after(name, found))
        return false;
    // Set before the espace look-up, so the name counts as read even when that look-up stops the
    // chain.
    found.name_found = true;
    id.nom_poste = name.value();
    const LookUp<QString> espace = look_up_computer_espace(db, id.nom_poste);
    if (!go_on_after(espace, found))
        return false;
    id.nom_espace = espace.value();
    return true;
}

// The espace's settings and the workstation's usage, which decides the login screen.
void read_usage(Database &db, StartUpFindings &found) {
    const LookUp<SpaceSettings> settings = read_logiciel_config(db);
    if (settings.is_failed()) {
        go_on_after(settings, found);
        return;
    }
    // A table with no settings row is not a failure: the defaults already in found.settings stay,
    // settings_read is still set, and the usage is read next.
    found.settings = settings.value_or(found.settings);
    found.settings_read = true;
    const LookUp<Usage> usage = read_computer_usage(db, found.identity.id_computer);
    if (!go_on_after(usage, found))
        return;
    found.identity.usage_computer = usage.value();
    switch (found.identity.usage_computer) {
    // The workstation still has its row, name and espace, but goes to set-up with the database
    // counted as reachable.
    case Usage::not_set:
        found.setup_required = true;
        break;
    case Usage::visitor: {
        const LookUp<SpaceMessage> message = show_space_message(db, found.identity.nom_espace);
        if (!go_on_after(message, found))
            return;
        found.message = message.value();
        break;
    }
    case Usage::staff:
        break;
    }
}

} // namespace

StartUpFindings look_up_workstation(Database &db, const platform::Network &network,
                                    WorkstationIdentity identity) {
    StartUpFindings found;
    found.identity = std::move(identity);
    // Ids and usage are reset while the texts stay, so a chain that stops early leaves no id from
    // the previous start-up to be taken as found.
    found.identity.id_computer = 0;
    found.identity.configurer_kiolan_computer = 0;
    found.identity.usage_computer = Usage::not_set;
    if (!identify_host(network, found.identity)) {
        // No look-up has asked the database: whether it answers decides between
        // the set-up login and the set-up screen with its retry.
        found.setup_required = true;
        found.db_unreachable = !database_answers(db);
        return found;
    }
    if (identify_workstation(db, found))
        read_usage(db, found);
    return found;
}
