#pragma once

#include "client/database/LookUp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class Database;

// The look-ups of the registration form. Each opens its own connection. Those
// that tell a failure give the server's error text with it, for the window to show.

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
struct LoginUse {
    bool in_use = false;
    std::optional<QString> failure; // the server's error text, when a statement failed
};
LoginUse login_in_use(Database &db, const QString &login);

// The id_city of the first city of that name.
LookUp<std::int32_t> find_city_id(Database &db, const QString &nom_city);
