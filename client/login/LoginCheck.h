#pragma once

#include "client/sessions/Session.h"

#include <QString>

#include <cstdint>
#include <variant>

class Database;

// Why check_login accepted no account.
enum class LoginRefusal {
    unknown,           // no account with this login and password
    already_connected, // the account has an open reservation row elsewhere
    occupied,          // this workstation has an open reservation row
    unreachable,       // a statement failed: the database could not say
};

// What check_login found: the account, accepted, or why none was.
using LoginCheck = std::variant<LoginRefusal, SessionAccount>;

// The MD5 of the password's Windows-1252 bytes, the only form in which it
// reaches the database.
QString password_hash(const QString &password);

// On one connection: the occupied test, the credentials, and (unless the
// workstation is being set up) whether the account is already connected.
// A failing statement gives unreachable: the database is out of reach, which
// says nothing of the login and password, nor of the rows open.
LoginCheck check_login(Database &db, const QString &login, const QString &hash, std::uint32_t id_computer,
                       bool setup_required);
