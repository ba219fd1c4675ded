#pragma once

#include "client/sessions/AccountKind.h"

#include <QString>

#include <cstdint>

class Database;

// What check_login found.
enum class LoginResult {
    unknown = 0,           // no account with this login and password
    accepted = 1,          // the account below
    already_connected = 2, // the account has an open reservation row elsewhere
    occupied = 3,          // this workstation has an open reservation row
    unreachable = 4,       // a statement failed: the database could not say
};

struct LoginCheck {
    LoginResult login_result = LoginResult::unknown;
    // Filled when the account was found (accepted or already connected).
    std::uint32_t id_user = 0;
    QString nom_user;
    QString prenom_user;
    AccountKind status_user = AccountKind::none;
};

// The MD5 of the password's Windows-1252 bytes, the only form in which it
// reaches the database.
QString password_hash(const QString &password);

// On one connection: the occupied test, the credentials, and (unless the
// workstation is being set up) whether the account is already connected.
// A failing statement gives unreachable: the database is out of reach, which
// says nothing of the login and password, nor of the rows open.
LoginCheck check_login(Database &db, const QString &login, const QString &hash, std::uint32_t id_computer,
                       bool setup_required);
