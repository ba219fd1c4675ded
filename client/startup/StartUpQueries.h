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

// The workstation's bound row, found by its MAC text: none when the database
// holds no such row, failed when the statement failed (no connection, or a
// statement refused on one).
struct BoundComputer {
    std::uint32_t id_computer = 0;
    std::uint32_t configurer_kiolan_computer = 0;
};
LookUp<BoundComputer> find_workstation(Database &db, const QString &adresse_mac);
// The espace's settings, as the last row holds them.
LookUp<SpaceSettings> read_logiciel_config(Database &db);

// The message the login screen shows: the newest open message for every
// espace, else the espace's own newest open message. Found with no message
// present when there is none (or no such espace); failed when a statement failed.
struct SpaceMessage {
    QString text;
    bool message_present = false;
};
LookUp<SpaceMessage> show_space_message(Database &db, const QString &nom_espace);

// Everything the start-up sequence asks of the configuration files, the
// system and the database, in its order, run as one piece of database work.
struct StartUpFindings {
    WorkstationIdentity identity;
    bool setup_required = false;
    bool name_found = false;    // the workstation's name was read
    bool settings_read = false; // the espace was found and its settings read
    SpaceSettings settings;
    SpaceMessage message; // asked for a visitor workstation only
    // Set by the look-up that failed, or, when set-up is required before any
    // look-up reached the database, by whether it answers.
    bool db_unreachable = false;
};

// identity holds what the last start-up found: its texts stay when a step
// finds nothing new. A look-up that fails is never taken for one that found
// nothing: set-up is required with the database unreachable, so that its retry
// runs the sequence again, and no id or key of the failed look-up is used by
// the next one.
StartUpFindings look_up_workstation(Database &db, const platform::Network &network,
                                    WorkstationIdentity identity);
