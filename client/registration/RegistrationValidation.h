#pragma once

#include "client/registration/RegistrationForm.h"
#include "client/registration/RegistrationRecord.h"

#include <QStringList>

#include <optional>
#include <variant>

class Database;
class QDateTime;

// The default logins to try, in order: the first 1, 2, ... letters of the first
// name followed by the name, in small letters, without spaces.
QStringList login_candidates(const QString &first_name, const QString &name);
// The MD5 digest of the birth date written "%02d%02d%04d", the default password.
QString birth_date_password_hash(int day, int month, int year);

// What the database work of a registration leaves for the window.
struct RegistrationStore {
    QStringList messages;                   // to show, in order
    bool other_city_fields_emptied = false; // the three other-city fields to empty on the screen
    bool stored = false;                    // the form then gives way to the login screen
};

// The rules of a registration form: its checks in their fixed order, the values
// it gives, and, on the database worker, the refusal of a person already known,
// the default login, the city and the record.
class RegistrationValidation {
public:
    RegistrationValidation(RegistrationForm form, bool plans_offered);

    // The message of the first check that fails; nothing when the form is complete.
    std::optional<QString> first_gap() const;
    // The registration the form gives, without its login, city id, espace and
    // workstation; or the message for a year that is not a number. A plan cell
    // that is not a number raises ConversionError.
    std::variant<RegistrationRow, QString> values() const;
    // Refuses silently a person already known; else finds the first free
    // login, resolves the city and records the registration dated now.
    RegistrationStore store(Database &db, RegistrationRow row, const QDateTime &now) const;

private:
    // The first candidate login nobody uses; nothing when every one is taken.
    std::optional<QString> free_login(Database &db, QStringList &messages) const;
    // The city id of the chosen city, or of the typed one for "Autres"; the
    // typed texts are kept only for a city unknown to the city table.
    void resolve_city(Database &db, RegistrationRow &row, RegistrationStore &store) const;

    RegistrationForm form_;
    bool plans_offered_;
};
