#pragma once

#include "client/database/LookUp.h"
#include "client/workstation/WorkstationIdentity.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class Database;

// The workstation's row of the computer table and the espace it belongs to.
// Each look-up opens its own connection.

// usage_computer of the row, as stored: a number the client does not know is
// kept. The start-up and the set-up screen both read it here.
LookUp<Usage> read_computer_usage(Database &db, std::uint32_t id_computer);
// nom_computer of the row.
LookUp<QString> read_computer_name(Database &db, std::uint32_t id_computer);
// Every computer not bound to a workstation yet, by name, in the server's
// order, from one statement; empty when the statement fails.
QStringList unconfigured_computer_names(Database &db);
// The espace of a computer, through its room then the room's espace; NULL
// columns read as empty text. A step that finds no row gives none. A step
// whose statement fails gives no answer of its own and the look-up goes on
// to the next step with an empty id, except a first step when
// go_on_after_failed_first is false, which gives none; a last step that fails
// gives failed, for the caller to keep the espace it had.
LookUp<QString> read_computer_espace(Database &db, const QString &nom_computer,
                                     bool go_on_after_failed_first);
// The same steps where any step that fails gives failed and none goes on
// without the id the step before it was to find.
LookUp<QString> look_up_computer_espace(Database &db, const QString &nom_computer);

// What binding the computer's row gave.
enum class SetupResult {
    bound,                   // the update ran, whether or not a row has that name
    update_failed,           // the update's statement failed
    settings_do_not_connect, // the stored database settings reach no server
};

// Writes the MAC file, then binds the computer's row with the settings just stored.
SetupResult save_computer_setup(Database &db, const QString &nom_computer, Usage usage,
                                const QString &adresse_mac, const QString &adresse_ip,
                                const QString &nom_hote);
