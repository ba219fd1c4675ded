#include "client/startup/StartUpQueries.h"

#include "client/database/ConfigFiles.h"
#include "client/database/Database.h"
#include "client/database/NetworkIdentity.h"
#include "client/setup/WorkstationRecords.h"
#include "client/update/UpdaterFile.h"

void find_workstation(Database &db, const QString &adresse_mac, std::uint32_t &id_computer,
                      std::uint32_t &configurer_kiolan_computer, bool &setup_required) {
    const ScopedConnection connection(db);
    setup_required = !connection.connected();
    id_computer = 0;
    configurer_kiolan_computer = 0;
    const RowAnswer row =
        db.first_row("SELECT `id_computer`, `configurer_kiolan_computer` FROM `tab_computer` WHERE "
                     "`adresse_mac_computer`= '%s' AND `configurer_kiolan_computer`='1' LIMIT 0,1",
                     adresse_mac);
    if (row) {
        id_computer = static_cast<std::uint32_t>(row->integer(0));
        configurer_kiolan_computer = static_cast<std::uint32_t>(row->integer(1));
    } else if (!row.failed()) {
        setup_required = true;
    }
}

void read_workstation_usage(Database &db, std::uint32_t id_computer, Usage &usage_computer,
                            bool &setup_required) {
    const ScopedConnection connection(db);
    setup_required = !connection.connected();
    const RowAnswer row = db.first_row(
        "SELECT `usage_computer` FROM `tab_computer` WHERE `id_computer`= '%d' LIMIT 0,1", id_computer);
    if (row) {
        for (int column = 0; column < row->column_count(); ++column)
            usage_computer = static_cast<Usage>(row->integer(column));
    } else if (!row.failed()) {
        setup_required = true;
    }
}

void read_logiciel_config(Database &db, SpaceSettings &settings) {
    const ScopedConnection connection(db);
    db.all_rows(
        [&settings](const SqlRow &row) {
            settings.config_menu_logiciel = row.integer(0) == 1;
            settings.page_inscription_logiciel = row.integer(1) == 1;
            settings.page_renseignement_logiciel = row.integer(2) == 1;
            settings.bloquage_touche_logiciel = static_cast<std::uint32_t>(row.integer(3));
            settings.affichage_temps_logiciel = row.integer(4) == 1;
            settings.deconnexion_auto_logiciel = row.integer(5) == 1;
        },
        "SELECT `config_menu_logiciel`, `page_inscription_logiciel`, `page_renseignement_logiciel`, "
        "`bloquage_touche_logiciel`, `affichage_temps_logiciel`, `deconnexion_auto_logiciel` FROM "
        "`tab_config_logiciel`;");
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
    const QString id_espace = espace ? espace->text(0) : QString();
    const RowAnswer own =
        db.first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE `espace_message`='%s' "
                     "AND `status_message`='0' ORDER BY `id_message` DESC;",
                     id_espace);
    if (own)
        message = {own->text(0), true};
    if (own.failed())
        return message;
    const RowAnswer everyone = db.first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE "
                                            "`espace_message`='0' AND `status_message`='0' ORDER BY "
                                            "`id_message` DESC;");
    if (everyone)
        message = {everyone->text(0), true};
    return message;
}

namespace {

// The MAC file, the host identity, and the workstation's row and name.
void identify_workstation(Database &db, const platform::Network &network, StartUpFindings &found) {
    WorkstationIdentity &id = found.identity;
    read_mac_config(network, id.adresse_mac, found.setup_required);
    if (!found.setup_required) {
        const HostIdentity host = get_host_identity(network, id.adresse_mac);
        id.adresse_ip = host.adresse_ip;
        id.nom_hote = host.nom_hote;
        found.setup_required = host.failed;
    }
    if (!found.setup_required)
        find_workstation(db, id.adresse_mac, id.id_computer, id.configurer_kiolan_computer,
                         found.setup_required);
    // The record routines report through a status of their own: 0 = found.
    std::uint32_t status = found.setup_required ? 1 : 0;
    if (status == 0) {
        read_computer_name(db, id.id_computer, id.nom_poste, status);
        found.name_found = status == 0;
    }
    if (status == 0)
        read_computer_espace(db, id.nom_poste, id.nom_espace, status);
    found.setup_required = status != 0;
}

// The espace's settings and the workstation's usage, which decides the login screen.
void read_usage(Database &db, StartUpFindings &found, const QString &version, const QString &app_dir,
                const QString &update_server) {
    read_logiciel_config(db, found.settings);
    found.settings_read = true;
    read_workstation_usage(db, found.identity.id_computer, found.identity.usage_computer,
                           found.setup_required);
    if (found.setup_required)
        return;
    switch (found.identity.usage_computer) {
    case Usage::not_set:
        found.setup_required = true;
        break;
    case Usage::visitor:
        write_updater_file(version, app_dir, update_server);
        found.message = show_space_message(db, found.identity.nom_espace);
        break;
    case Usage::staff:
        write_updater_file(version, app_dir, update_server);
        break;
    }
}

} // namespace

StartUpFindings look_up_workstation(Database &db, const platform::Network &network,
                                    WorkstationIdentity identity, const QString &version,
                                    const QString &app_dir, const QString &update_server) {
    StartUpFindings found;
    found.identity = std::move(identity);
    found.identity.id_computer = 0;
    found.identity.configurer_kiolan_computer = 0;
    found.identity.usage_computer = Usage::not_set;
    identify_workstation(db, network, found);
    if (!found.setup_required)
        read_usage(db, found, version, app_dir, update_server);
    if (found.setup_required)
        found.db_unreachable = !database_answers(db);
    return found;
}
