#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class Database;

// The workstation's row of the computer table and the espace it belongs to.
// Each look-up opens its own connection and sets its status as noted; a
// statement that fails (the database unreachable included) leaves the status
// and the outputs as they were.

// status: 1 = a row was found (usage its value), 0 = no row (usage 0).
void read_computer_usage(Database &db, std::uint32_t id_computer, std::uint32_t &usage,
                         std::uint32_t &status);
// status: 0 = found (the name in nom_computer), 1 = no row (nom_computer unchanged).
void read_computer_name(Database &db, std::uint32_t id_computer, QString &nom_computer,
                        std::uint32_t &status);
// The number of computers not bound to a workstation; 0 when the statement fails.
std::int32_t count_unconfigured_computers(Database &db);
// The name of the unconfigured computer at the 0-based index, in the server's
// order; empty beyond the last one or when the statement fails.
QString unconfigured_computer_name(Database &db, int index);
// Every unconfigured computer's name, in the server's order, from one
// statement; empty when the statement fails. The same names as the two
// routines above give one by one, for a list shown at once.
QStringList unconfigured_computer_names(Database &db);
// The espace of a computer, through its room; NULL columns read as empty text.
// status: 0 = found (the name in nom_espace), 1 = a step found no row (nom_espace unchanged).
void read_computer_espace(Database &db, const QString &nom_computer, QString &nom_espace,
                          std::uint32_t &status);
// Writes the MAC file, then binds the computer's row with the settings just
// stored. 1 = the update ran (whether or not a row has that name), 0 = it
// failed, 2 = the stored settings do not connect.
int save_computer_setup(Database &db, const QString &nom_computer, std::uint32_t usage,
                        const QString &adresse_mac, const QString &adresse_ip, const QString &nom_hote);
