#pragma once

#include "client/workstation/SpaceSettings.h"
#include "client/workstation/WorkstationIdentity.h"

#include <QString>

#include <cstdint>

class Database;

namespace platform {
class Network;
}

// The workstation's bound row by its MAC text: id_computer and
// configurer_kiolan_computer, both 0 unless a row is found. setup_required is
// set when the database cannot be reached or holds no such row; a failed
// statement leaves it lowered.
void find_workstation(Database &db, const QString &adresse_mac, std::uint32_t &id_computer,
                      std::uint32_t &configurer_kiolan_computer, bool &setup_required);
// usage_computer of the row; set_up_required as for find_workstation.
void read_workstation_usage(Database &db, std::uint32_t id_computer, Usage &usage_computer,
                            bool &setup_required);
// The espace's settings; the last row wins, no row leaves them as they are.
void read_logiciel_config(Database &db, SpaceSettings &settings);

// The message the login screen shows: the newest open message for every
// espace, else the espace's own newest open message.
struct SpaceMessage {
    QString text;
    bool message_present = false;
};
SpaceMessage show_space_message(Database &db, const QString &nom_espace);

// Everything the start-up sequence asks of the configuration files, the
// system and the database, in its order, run as one piece of database work.
struct StartUpFindings {
    WorkstationIdentity identity;
    bool setup_required = false;
    bool name_found = false;    // the workstation's name was read
    bool settings_read = false; // the espace was found and its settings read
    SpaceSettings settings;
    SpaceMessage message;        // asked for a visitor workstation only
    bool db_unreachable = false; // asked when set-up is required
};

// identity holds what the last start-up found: its texts stay when a step
// finds nothing new. The hand-over file for the updater is written, with
// version, app_dir and update_server, when a login screen will follow.
StartUpFindings look_up_workstation(Database &db, const platform::Network &network,
                                    WorkstationIdentity identity, const QString &version,
                                    const QString &app_dir, const QString &update_server);
