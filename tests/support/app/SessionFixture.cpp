/*
 * Extends KioskFixture with computer 7 bound with usage 1, and fills accounts, plans and software
 * settings through SQL. log_in types into the real login fields and presses Return. tick and
 * count_seconds move the fake clock forward one second per beat and call SessionTick themselves,
 * then wait through settle(). reservations reads tab_resa one row per query.
 */
#include "tests/support/app/SessionFixture.h"

#include "client/database/Md5.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/SessionTick.h"
#include "tests/support/app/KioskProbe.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

void SessionFixture::SetUp() {
    KioskFixture::SetUp();
    bind_workstation(1);
}

void SessionFixture::add_user(int id_user, const QString &login, const QString &password, int status_user,
                              const QString &nom, const QString &prenom) {
    // The names have their quotes doubled; the login also has its backslashes doubled, since a
    // backslash escapes in a MySQL string literal, so O'Neil\x becomes 'O''Neil\\x'; the password
    // is stored as its md5_hex.
    sql.exec(
        QString("INSERT INTO tab_user (id_user, nom_user, prenom_user, login_user, pass_user, status_user) "
                "VALUES (%1, '%2', '%3', '%4', '%5', %6)")
            .arg(id_user)
            .arg(QString(nom).replace("'", "''"), QString(prenom).replace("'", "''"),
                 QString(login).replace("\\", "\\\\").replace("'", "''"), md5_hex(password))
            .arg(status_user));
}

void SessionFixture::give_daily_credit(int id_user, int minutes) {
    // Plans count for the espace only once activation_forfait is set on its row.
    sql.exec(QString("UPDATE tab_config SET activation_forfait = 1 WHERE id_espace = %1").arg(espace_id));
    // The plan takes id_user as its id, so each user has one plan; its start date lies in the
    // past.
    sql.exec(
        QString("INSERT INTO tab_forfait (id_forfait, nom_forfait, type_forfait, nombre_temps_affectation, "
                "unite_temps_affectation, frequence_temps_affectation, status_forfait, date_debut_forfait, "
                "temps_forfait_illimite) VALUES (%1, 'Forfait %1', 1, %2, 1, 1, 1, '2020-01-01', 1)")
            .arg(id_user)
            .arg(minutes));
    // The plan is tied to the user and to espace 2, and both links are needed.
    sql.exec(QString("INSERT INTO rel_forfait_user (id_forfait, id_user) VALUES (%1, %1)").arg(id_user));
    sql.exec(QString("INSERT INTO rel_forfait_espace (id_forfait, id_espace) VALUES (%1, %2)")
                 .arg(id_user)
                 .arg(espace_id));
}

void SessionFixture::set_settings(bool survey, bool count_down, bool automatic_end, bool registration) {
    // Existing rows are deleted first, so espace 2 has exactly one settings row.
    sql.exec("DELETE FROM tab_config_logiciel");
    sql.exec(
        QString(
            "INSERT INTO tab_config_logiciel (id_espace, config_menu_logiciel, page_inscription_logiciel, "
            "page_renseignement_logiciel, affichage_temps_logiciel, deconnexion_auto_logiciel) "
            "VALUES (%1, 1, %2, %3, %4, %5)")
            .arg(espace_id)
            .arg(registration)
            .arg(survey)
            .arg(count_down)
            .arg(automatic_end));
}

QLineEdit *SessionFixture::login_field() const {
    return kiosk->window().findChild<QLineEdit *>("Identification_labeledit_identifiant");
}

QLineEdit *SessionFixture::password_field() const {
    return kiosk->window().findChild<QLineEdit *>("Identification_labeledit_mot_de_passe");
}

void SessionFixture::log_in(const QString &login, const QString &password) {
    login_field()->setText(login);
    password_field()->setText(password);
    // Return in the password field submits the form, as a visitor would.
    QTest::keyClick(password_field(), Qt::Key_Return);
    settle();
}

void SessionFixture::tick() {
    // The clock moves first, so the beat sees the second that has passed.
    fake.clock.advance_seconds(1);
    part_of<SessionTick>(*kiosk).tick();
    settle();
}

// Unlike n calls of tick(), the answers are waited for only once at the end, so the beats run
// without waiting for earlier answers.
void SessionFixture::count_seconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
        fake.clock.advance_seconds(1);
        part_of<SessionTick>(*kiosk).tick();
    }
    settle();
}

QString SessionFixture::counter_text() const {
    return kiosk->window().findChild<QLabel *>("Compteur_Temps_parcouru")->text();
}

QStringList SessionFixture::reservations() {
    QStringList rows;
    // Counts first, then reads row i with LIMIT i, 1 in id_resa order; for example, user 12 with
    // 30 and status 1 gives "12:30:1".
    const int count = sql.count("SELECT COUNT(*) FROM tab_resa");
    for (int i = 0; i < count; ++i)
        rows << sql.value(
                       QString("SELECT CONCAT(id_user_resa, ':', duree_resa, ':', status_resa) FROM tab_resa "
                               "ORDER BY id_resa LIMIT %1, 1")
                           .arg(i))
                    .toString();
    return rows;
}
