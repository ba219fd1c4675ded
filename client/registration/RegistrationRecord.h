#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class Database;
class QDateTime;

// A registration as record_registration writes it to tab_inscription_user.
struct RegistrationRow {
    QString name;
    QString first_name; // capitalised
    int sex = 0;        // 0 man, 1 woman
    int day = 0;
    int month = 0;
    int year = 0;
    QString address; // every line followed by CR LF
    // The other-city texts are empty unless the city is unknown to tab_city.
    QString postcode;
    std::int32_t id_city = -1;
    QString other_city;
    QString country;
    QString phone;
    QString mobile;
    QString email;
    int category = 0;
    int equipment = 0;
    int place_of_use = 0;
    QString level; // "Débutant", "Intermédiaire" or "Confirmé"
    QString login;
    QString password_hash;
    QString nom_espace;
    std::uint32_t id_computer = 0;
    std::int32_t id_forfait = 0; // 0: no plan chosen
};

// "H" for a man, "F" for a woman, as every statement writes the sex.
inline char sex_letter(int sex) {
    return sex == 0 ? 'H' : 'F';
}

// What a record routine did: whether its rows were stored, and what the
// window must show, in order.
struct RecordResult {
    bool stored = false;
    QStringList messages;
};

// Writes the pending registration (status 1, time 999) dated from now, links it
// to its plan when it has one, and ends the messages with the one that tells
// the visitor the default login; before it come the server's error texts. Not
// stored when the registration or its plan link was not; a registration whose
// link failed stays stored all the same.
RecordResult record_registration(Database &db, const RegistrationRow &row, const QDateTime &now);

// Links a stored registration to its plan; on failure the message is the
// server's error text.
RecordResult link_plan_to_registration(Database &db, std::int32_t id_forfait,
                                       std::int32_t id_inscription_user);

// The login without any space, as it is stored.
QString clean_login(const QString &login);
