#include "client/startup/StartUpQueries.h"

#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "client/database/Database.h"
#include "client/setup/WorkstationRecords.h"

BoundComputer find_workstation(Database &db, const QString &adresse_mac) {
    const ScopedConnection connection(db);
    const RowAnswer row =
        db.first_row("SELECT `id_computer`, `configurer_kiolan_computer` FROM `tab_computer` WHERE "
                     "`adresse_mac_computer`= '%s' AND `configurer_kiolan_computer`='1' LIMIT 0,1",
                     adresse_mac);
    if (row)
        return {static_cast<std::uint32_t>(row->integer("id_computer")),
                static_cast<std::uint32_t>(row->integer("configurer_kiolan_computer")), false};
    // No row calls for set-up; a failed statement only when there was no connection.
    return {0, 0, row.failed() ? !connection.connected() : true};
}

namespace {

SpaceSettings space_settings(const SqlRow &row) {
    SpaceSettings settings;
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
    const bool answered = db.all_rows(
        [&last](const SqlRow &row) { last = space_settings(row); },
        "SELECT `config_menu_logiciel`, `page_inscription_logiciel`, `page_renseignement_logiciel`, "
        "`bloquage_touche_logiciel`, `affichage_temps_logiciel`, `deconnexion_auto_logiciel` FROM "
        "`tab_config_logiciel`;");
    if (last)
        return LookUp<SpaceSettings>::found(*last);
    return answered ? LookUp<SpaceSettings>::none() : LookUp<SpaceSettings>::failed();
}

SpaceMessage show_space_message(Database &db, const QString &nom_espace) {
    const ScopedConnection connection(db);
    SpaceMessage message;
    const RowAnswer espace =
        db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `nom_espace`='%s';", nom_espace);
    // An espace that is not found has no message; one that could not be looked
    // up is asked for with an empty id.
    if (!espace && !espace.failed())
        return message;
    const QString id_espace = espace ? espace->text("id_espace") : QString();
    const RowAnswer own =
        db.first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE `espace_message`='%s' "
                     "AND `status_message`='0' ORDER BY `id_message` DESC;",
                     id_espace);
    if (own)
        message = {own->text("corp_message"), true};
    if (own.failed())
        return message;
    const RowAnswer everyone = db.first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE "
                                            "`espace_message`='0' AND `status_message`='0' ORDER BY "
                                            "`id_message` DESC;");
    if (everyone)
        message = {everyone->text("corp_message"), true};
    return message;
}

namespace {

// The workstation's name and espace. A look-up that fails keeps what the last
// start-up found and goes on as if it had found it.
void name_workstation(Database &db, StartUpFindings &found) {
    WorkstationIdentity &id = found.identity;
    const LookUp<QString> name = read_computer_name(db, id.id_computer);
    found.name_found = !name.is_none();
    found.setup_required = name.is_none();
    if (found.setup_required)
        return;
    id.nom_poste = name.value_or(id.nom_poste);
    const LookUp<QString> espace = read_computer_espace(db, id.nom_poste, true);
    id.nom_espace = espace.value_or(id.nom_espace);
    found.setup_required = espace.is_none();
}

// The MAC file, the host identity, and the workstation's row and name.
void identify_workstation(Database &db, const platform::Network &network, StartUpFindings &found) {
    WorkstationIdentity &id = found.identity;
    const std::optional<StoredMac> stored = read_mac_config(network);
    if (stored)
        id.adresse_mac = stored->adresse_mac;
    found.setup_required = !stored || stored->adapter == StoredMac::Adapter::other_machine;
    if (!found.setup_required) {
        const HostIdentity host = get_host_identity(network, id.adresse_mac);
        id.adresse_ip = host.adresse_ip;
        id.nom_hote = host.nom_hote;
        found.setup_required = host.failed;
    }
    if (!found.setup_required) {
        const BoundComputer bound = find_workstation(db, id.adresse_mac);
        id.id_computer = bound.id_computer;
        id.configurer_kiolan_computer = bound.configurer_kiolan_computer;
        found.setup_required = bound.setup_required;
    }
    if (!found.setup_required)
        name_workstation(db, found);
}

// The espace's settings and the workstation's usage, which decides the login screen.
void read_usage(Database &db, StartUpFindings &found) {
    found.settings = read_logiciel_config(db).value_or(found.settings);
    found.settings_read = true;
    // A usage not read, whether the row is missing or the statement failed,
    // calls for set-up. A failed statement says nothing of the workstation:
    // it takes the path of an unreachable database, whose retry starts the
    // sequence again, rather than a set-up login that waits for the staff.
    const LookUp<Usage> usage = read_computer_usage(db, found.identity.id_computer);
    if (!usage.is_found()) {
        found.setup_required = true;
        found.db_unreachable = usage.is_failed();
        return;
    }
    found.identity.usage_computer = usage.value();
    switch (found.identity.usage_computer) {
    case Usage::not_set:
        found.setup_required = true;
        break;
    case Usage::visitor:
        found.message = show_space_message(db, found.identity.nom_espace);
        break;
    case Usage::staff:
        break;
    }
}

} // namespace

StartUpFindings look_up_workstation(Database &db, const platform::Network &network,
                                    WorkstationIdentity identity) {
    StartUpFindings found;
    found.identity = std::move(identity);
    found.identity.id_computer = 0;
    found.identity.configurer_kiolan_computer = 0;
    found.identity.usage_computer = Usage::not_set;
    identify_workstation(db, network, found);
    if (!found.setup_required)
        read_usage(db, found);
    if (found.setup_required && !found.db_unreachable)
        found.db_unreachable = !database_answers(db);
    return found;
}
