#pragma once

#include <QString>

#include <cstdint>

class Database;

// What check_login found.
enum class LoginResult {
    unknown = 0,           // no account with this login and password, or no database
    accepted = 1,          // the account below
    already_connected = 2, // the account has an open reservation row elsewhere
    occupied = 3,          // this workstation has an open reservation row
};

// Account kinds (status_user).
namespace account_kind {
constexpr std::uint32_t visitor = 1;
constexpr std::uint32_t locked_visitor = 2;
constexpr std::uint32_t staff = 3;
constexpr std::uint32_t senior_staff = 4;
inline bool is_staff(std::uint32_t status_user) {
    return status_user == staff || status_user == senior_staff;
}
} // namespace account_kind

struct LoginCheck {
    LoginResult login_result = LoginResult::unknown;
    // Filled when the account was found (accepted or already connected).
    std::uint32_t id_user = 0;
    QString nom_user;
    QString prenom_user;
    std::uint32_t status_user = 0;
};

// The MD5 of the password's Windows-1252 bytes, the only form in which it
// reaches the database.
QString password_hash(const QString &password);

// On one connection: the occupied test, the credentials, and (unless the
// workstation is being set up) whether the account is already connected.
// A failing statement counts as "not occupied", "not found", "not connected".
LoginCheck check_login(Database &db, const QString &login, const QString &hash, std::uint32_t id_computer,
                       bool setup_required);
