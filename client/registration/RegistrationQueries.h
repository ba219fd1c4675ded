#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class Database;

// The look-ups of the registration form. Each opens its own connection. Those
// that take messages add to it the server's error texts for the window to show.

// Every nom_city of tab_city, in the order the server returns them, from one
// statement; none when it fails.
QStringList read_city_names(Database &db);

// Whether an account or a registration already holds a person of that name,
// first name, sex ('H' or 'F') and birth date. A failed statement finds nobody.
bool find_duplicate_registration(Database &db, const QString &nom, const QString &prenom, char sexe, int day,
                                 int month, int year);

// Whether an account or a registration already uses the login. When the
// accounts cannot be read the login counts as taken; when the registrations
// cannot, as free.
bool login_in_use(Database &db, const QString &login, QStringList &messages);

// The id_city of the first city of that name; -1 when there is none or the
// statement fails.
std::int32_t find_city_id(Database &db, const QString &nom_city, QStringList &messages);
