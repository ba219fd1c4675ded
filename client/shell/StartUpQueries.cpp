/*
 * Reads what the start-up sequence needs from the database: the computer row matching the MAC
 * address, its usage, the client settings and the login message of the space. Each routine opens
 * its own connection and closes it before returning. Where a routine has a setup_required output,
 * that output starts as connect()'s result. It becomes 1 when the statement ran but returned no
 * row.
 */
#include "client/database/Acces_bdd.h"

// Only rows whose configurer column is '1' match, so a row for this MAC that lacks that flag
// counts as no row. Both ids are zeroed first, so a miss leaves them at 0.
void Acces_bdd::find_workstation(const QString &adresse_mac, std::uint32_t &id_computer,
                                 std::uint32_t &configurer_kiolan_computer, std::int32_t &setup_required) {
    setup_required = connect();
    id_computer = 0;
    configurer_kiolan_computer = 0;
    const auto row = first_row("SELECT `id_computer`, `configurer_kiolan_computer` FROM `tab_computer` WHERE "
                               "`adresse_mac_computer`= '%s' AND `configurer_kiolan_computer`='1' LIMIT 0,1",
                               adresse_mac);
    if (row) {
        id_computer = static_cast<std::uint32_t>(row->integer(0));
        configurer_kiolan_computer = static_cast<std::uint32_t>(row->integer(1));
    } else if (is_connected() && last_statement_ok()) {
        setup_required = 1;
    }
    disconnect();
}

// The query selects one column, so the loop stores that single value. With no row, usage_computer
// keeps whatever value it held before.
void Acces_bdd::read_workstation_usage(std::uint32_t id_computer, std::uint32_t &usage_computer,
                                       std::int32_t &setup_required) {
    setup_required = connect();
    const auto row = first_row(
        "SELECT `usage_computer` FROM `tab_computer` WHERE `id_computer`= '%d' LIMIT 0,1", id_computer);
    if (row) {
        for (int column = 0; column < row->column_count(); ++column)
            usage_computer = static_cast<std::uint32_t>(row->integer(column));
    } else if (last_statement_ok()) {
        setup_required = 1;
    }
    disconnect();
}

// Each row overwrites every setting, so with several rows the last one read wins; with none, the
// settings keep their earlier values.
void Acces_bdd::read_logiciel_config(LogicielSettings &settings) {
    connect();
    all_rows(
        [&settings](const SqlRow &row) {
            settings.config_menu_logiciel = static_cast<std::uint32_t>(row.integer(0));
            settings.page_inscription_logiciel = static_cast<std::uint32_t>(row.integer(1));
            settings.page_renseignement_logiciel = static_cast<std::uint32_t>(row.integer(2));
            settings.bloquage_touche_logiciel = static_cast<std::uint32_t>(row.integer(3));
            settings.affichage_temps_logiciel = static_cast<std::uint32_t>(row.integer(4));
            settings.deconnexion_auto_logiciel = static_cast<std::uint32_t>(row.integer(5));
        },
        "SELECT `config_menu_logiciel`, `page_inscription_logiciel`, `page_renseignement_logiciel`, "
        "`bloquage_touche_logiciel`, `affichage_temps_logiciel`, `deconnexion_auto_logiciel` FROM "
        "`tab_config_logiciel`;");
    disconnect();
}

// Takes the newest message with status 0 for the space (the first row of the descending id order),
// then the newest one for space '0'. When both exist, the second replaces the first.
// message_present is 1 when either was found.
QString Acces_bdd::show_space_message(const QString &nom_espace, std::uint32_t &message_present) {
    connect();
    message_present = 0;
    QString text;
    const auto espace =
        first_row("SELECT `id_espace` FROM `tab_config` WHERE `nom_espace`='%s';", nom_espace);
    if (espace || !last_statement_ok()) {
        const QString id_espace = espace ? espace->text(0) : QString();
        const auto own =
            first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE `espace_message`='%s' "
                      "AND `status_message`='0' ORDER BY `id_message` DESC;",
                      id_espace);
        if (own) {
            text = own->text(0);
            message_present = 1;
        }
        if (last_statement_ok()) {
            const auto everyone = first_row("SELECT `corp_message` FROM `tab_message_kiolan` WHERE "
                                            "`espace_message`='0' AND `status_message`='0' ORDER BY "
                                            "`id_message` DESC;");
            if (everyone) {
                text = everyone->text(0);
                message_present = 1;
            }
        }
    }
    disconnect();
    return text;
}
