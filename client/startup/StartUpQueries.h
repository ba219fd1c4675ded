#pragma once

#include "client/database/LookUp.h"
#include "client/workstation/SpaceSettings.h"
#include "client/workstation/WorkstationIdentity.h"

#include <QString>

#include <cstdint>

class Database;

namespace platform {
class Network;
}

// The workstation's bound row, found by its MAC text: both ids 0 unless a row
// is found. Set-up is required when the database cannot be reached or holds
// no such row; a statement that fails on a connection does not require it.
struct BoundComputer {
    std::uint32_t id_computer = 0;
    std::uint32_t configurer_kiolan_computer = 0;
    bool setup_required = false;
};
BoundComputer find_workstation(Database &db, const QString &adresse_mac);
// The espace's settings, as the last row holds them.
LookUp<SpaceSettings> read_logiciel_config(Database &db);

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
// finds nothing new.
StartUpFindings look_up_workstation(Database &db, const platform::Network &network,
                                    WorkstationIdentity identity);
