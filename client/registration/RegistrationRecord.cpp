/*
 * Writes a new pending registration. It reads the espace id from tab_config, inserts the row into
 * tab_inscription_user and, when a plan was chosen, links the plan to the new id in
 * rel_inscription_forfait_user. Each step opens its own ScopedConnection. The helpers return their
 * value with their error texts in Reported, and record_registration appends those texts to
 * RecordResult.messages in the order the steps ran. It stops at the first step that leaves nothing
 * to build on, and adds the confirmation only after every step has succeeded.
 */
#include "client/registration/RegistrationRecord.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"

#include <QDateTime>

#include <optional>

namespace {

// A value, with the server's error texts its statement gave.
template <typename T> struct Reported {
    T value;
    QStringList messages;
};

// The espace's id as the server writes it; "0" when the espace is not found.
// The id goes into the registration as text, as read.
Reported<QString> espace_id_text(Database &db, const QString &nom_espace) {
    const ScopedConnection connection(db);
    const RowAnswer row =
        db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `nom_espace`='%s' LIMIT 0,1;", nom_espace);
    // A missing row and a failed statement both leave the text "0", and the insert still goes
    // ahead with it.
    Reported<QString> id{row ? row->text("id_espace") : QString("0"), {}};
    // A failure is only reported here; the registration is written all the same.
    if (row.failed())
        id.messages << db.last_error();
    return id;
}

// "05/03/2026": day and month on two digits, the year as it is.
QString registration_date_text(const QDate &date) {
    // Day 5 becomes "05" and month 3 becomes "03"; the year is written with no padding.
    return QString("%1/%2/%3")
        .arg(date.day(), 2, 10, QChar('0'))
        .arg(date.month(), 2, 10, QChar('0'))
        .arg(date.year());
}

// The new row's id; nothing when the database is out of reach or the insert
// fails, the latter with the server's error text.
Reported<std::optional<std::int32_t>> insert_registration(Database &db, const RegistrationRow &r,
                                                          const QString &id_espace, const QDate &today) {
    const ScopedConnection connection(db);
    // With no connection the result has no id and no message, so record_registration stops without
    // a confirmation.
    if (!connection.connected())
        return {};
    // The row carries two forms of today: the registration date as day/month/year text, and
    // date_text's form as the last visit. The login is stored without its spaces.
    Reported<std::optional<std::int32_t>> id{
        db.insert_with_id(
            "INSERT INTO `tab_inscription_user` (`id_inscription_user`, `date_inscription_user`, "
            "`nom_inscription_user`, `prenom_inscription_user`, `sexe_inscription_user`, "
            "`jour_naissance_inscription_user`, `mois_naissance_inscription_user`, "
            "`annee_naissance_inscription_user`, `adresse_inscription_user`, `code_postal_inscription`, "
            "`commune_inscription_autres`, `ville_inscription_user`, `pays_inscription_user`, "
            "`tel_inscription_user`, `tel_port_inscription_user`, `mail_inscription_user`, "
            "`temps_inscription_user`, `login_inscription_user`, `pass_inscription_user`, "
            "`status_inscription_user`, `lastvisit_inscription_user`, `csp_inscription_user`, "
            "`equipement_inscription_user`, `utilisation_inscription_user`, `connaissance_inscription_user`, "
            "`info_inscription_user`, `id_inscription_computer`, `id_lastvisitespace_inscuser`)"
            " VALUES ('', '%s', '%s', '%s', '%c', '%02d', '%02d', '%04d', '%s', '%s', '%s', '%d', '%s', "
            "'%s', "
            "'%s', '%s', '999', '%s', '%s', '1', '%s', '%d', '%d', '%d', '%s', '', '%d', '%s')",
            registration_date_text(today), r.name, r.first_name, sex_letter(r.sex), r.day, r.month, r.year,
            r.address, r.postcode, r.other_city, r.id_city, r.country, r.phone, r.mobile, r.email,
            clean_login(r.login), r.password_hash, date_text(today), r.category, r.equipment, r.place_of_use,
            r.level, r.id_computer, id_espace),
        {}};
    // Only a failed insert adds the server's text; a success leaves the messages empty.
    if (!id.value)
        id.messages << db.last_error();
    return id;
}

} // namespace

RecordResult record_registration(Database &db, const RegistrationRow &row, const QDateTime &now) {
    RecordResult result;
    // The espace id is read before the insert, because the row stores it.
    const Reported<QString> id_espace = espace_id_text(db, row.nom_espace);
    result.messages << id_espace.messages;
    const Reported<std::optional<std::int32_t>> id =
        insert_registration(db, row, id_espace.value, now.date());
    result.messages << id.messages;
    // Without a new id there is nothing to link and nothing to confirm.
    if (!id.value)
        return result;
    // An id_forfait of 0 means that no plan was chosen, so no link is written.
    if (row.id_forfait != 0) {
        const RecordResult link = link_plan_to_registration(db, row.id_forfait, *id.value);
        result.messages << link.messages;
        if (!link.stored)
            return result;
    }
    // The confirmation comes last, after any error texts, and quotes the login as it was stored,
    // without spaces.
    result.messages
        << QString("Votre inscription est enregistrée. Veuillez dès à présent prévenir votre animateur pour "
                   "qu'il la valide. L'identifiant par défaut est %1 et votre mot de passe par défaut se "
                   "compose des 8 chiffres de votre date de naissance")
               .arg(clean_login(row.login));
    result.stored = true;
    return result;
}

RecordResult link_plan_to_registration(Database &db, std::int32_t id_forfait,
                                       std::int32_t id_inscription_user) {
    const ScopedConnection connection(db);
    // The empty first value leaves the link's id to the server; the other two are the plan and the
    // registration.
    if (db.write("INSERT INTO `rel_inscription_forfait_user` VALUES ('', '%d', '%d');", id_forfait,
                 id_inscription_user))
        return {true, {}};
    return {false, {db.last_error()}};
}

QString clean_login(const QString &login) {
    // The login is copied and every space removed, so "ab cd" becomes "abcd"; record_registration
    // uses the same form in the row and in the confirmation.
    return QString(login).remove(QChar(' '));
}
