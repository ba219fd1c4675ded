/*
 * Runs the read-only look-ups of the registration form against tab_city, tab_user and
 * tab_inscription_user. Each function holds a ScopedConnection for as long as it runs, and fills
 * its statement's printf-style placeholders through Database. The duplicate and login checks look
 * first at the accounts in tab_user and then at the pending registrations in tab_inscription_user.
 * They skip the second statement when the first one already found a row, and login_in_use also
 * skips it when the first statement failed.
 */
#include "client/registration/RegistrationQueries.h"

#include "client/database/Database.h"

QStringList read_city_names(Database &db) {
    QStringList names;
    const ScopedConnection connection(db);
    // The lambda is called once for each row, appending that row's nom_city to the list.
    db.all_rows([&](const SqlRow &row) { names << row.text("nom_city"); },
                "SELECT `nom_city` FROM `tab_city`");
    return names;
}

bool find_duplicate_registration(Database &db, const QString &nom, const QString &prenom, char sexe, int day,
                                 int month, int year) {
    const ScopedConnection connection(db);
    // The row answer converts to true only when a row was found, so an account match ends the
    // search before the registrations are read.
    if (db.first_row("SELECT `id_user` FROM `tab_user` WHERE `nom_user`='%s' AND `prenom_user`='%s' AND "
                     "`sexe_user`= '%c' AND `jour_naissance_user`='%d' AND `mois_naissance_user`='%d' AND "
                     "`annee_naissance_user`='%d';",
                     nom, prenom, sexe, day, month, year))
        return true;
    return db
        .first_row(
            "SELECT `id_inscription_user` FROM `tab_inscription_user` WHERE `nom_inscription_user`='%s' "
            "AND `prenom_inscription_user`='%s' AND `sexe_inscription_user`= '%c' AND "
            "`jour_naissance_inscription_user`='%d' AND `mois_naissance_inscription_user`='%d' AND "
            "`annee_naissance_inscription_user`='%d';",
            nom, prenom, sexe, day, month, year)
        .has_row();
}

LoginUse login_in_use(Database &db, const QString &login) {
    const ScopedConnection connection(db);
    // The answer is kept apart from its conversion to bool, so a failed statement can be told from
    // an empty result.
    const RowAnswer account =
        db.first_row("SELECT `id_user` FROM `tab_user` WHERE `login_user`='%s';", login);
    if (account.failed())
        return {true, db.last_error()};
    // An existing account settles the answer; the registrations are not read.
    if (account)
        return {true, std::nullopt};
    const RowAnswer registration = db.first_row(
        "SELECT `id_inscription_user` FROM `tab_inscription_user` WHERE `login_inscription_user`='%s';",
        login);
    if (registration.failed())
        return {false, db.last_error()};
    // Reached only after both statements ran without failing: the login is in use exactly when a
    // registration row holds it.
    return {registration.has_row(), std::nullopt};
}

LookUp<std::int32_t> find_city_id(Database &db, const QString &nom_city) {
    const ScopedConnection connection(db);
    const RowAnswer city = db.first_row("SELECT `id_city` FROM `tab_city` WHERE `nom_city`='%s';", nom_city);
    if (city.failed())
        return LookUp<std::int32_t>::failed(db.last_error());
    // look_up_row turns a found row into its id_city and an empty answer into none.
    return look_up_row(city, [](const SqlRow &row) { return row.integer("id_city"); });
}
