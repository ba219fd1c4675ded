/*
 * Builds the start-up scene for the start-up tests. SetUp points the working folder at the test
 * database and empties its tables. It then seeds two espaces and one room that belongs to espace
 * 2, and creates and shows a Tlogiciel with Timer7 stopped. The helpers insert the workstation,
 * settings and message rows with SQL built by substitution, and rewrite the client's MAC or
 * database configuration through state.acces_bdd. run_start_up calls start_up_sequence inside
 * run_guarded. The readers report the visible panels, the running timers whose names start with
 * "Timer", and whether the updater's hand-over file exists.
 */
#include "tests/startup/StartUpFixture.h"

#include "client/update/UpdaterFile.h"

#include <QFile>
#include <QFrame>
#include <QTimer>

void StartUpFixture::SetUp() {
    folder.bind_test_database(fake.platform());
    sql.clear_tables();
    sql.exec("INSERT INTO tab_config (id_espace, nom_espace) VALUES (2, 'Espace Jean Jaurès'), (5, 'Autre "
             "espace')");
    sql.exec("INSERT INTO tab_salle (id_salle, nom_salle, id_espace) VALUES (3, 'Salle du fond', 2)");
    window = std::make_unique<Tlogiciel>(fake.platform());
    // The waiting screen is over; its own tests are in tests/update_check.
    window->Timer7->stop();
    window->show();
}

// Computer 7 sits in room 3, so its espace is 2. The same mac goes both into the row and into the
// client's MAC configuration, so a foreign address appears in both places.
void StartUpFixture::bind_workstation(int usage, int configurer, const QString &mac) {
    sql.exec(
        QString("INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                "configurer_kiolan_computer, adresse_mac_computer) VALUES (7, 'poste-07', 3, %1, %2, '%3')")
            .arg(usage)
            .arg(configurer)
            .arg(mac));
    window->state.acces_bdd.write_mac_config(mac);
}

void StartUpFixture::add_settings(int page_inscription) {
    sql.exec(QString("INSERT INTO tab_config_logiciel (id_espace, page_inscription_logiciel) VALUES (2, %1)")
                 .arg(page_inscription));
}

// Single quotes are doubled so a text such as an apostrophe-bearing message stays one SQL literal.
void StartUpFixture::add_message(int espace_message, const QString &text, int status) {
    sql.exec(QString("INSERT INTO tab_message_kiolan (espace_message, corp_message, status_message) "
                     "VALUES (%1, '%2', %3)")
                 .arg(espace_message)
                 .arg(QString(text).replace("'", "''"))
                 .arg(status));
}

void StartUpFixture::point_at_closed_port() {
    // The test server listens on 127.0.0.1 only: the rest of the loopback range refuses at once.
    window->state.acces_bdd.write_db_config(sql.name(), "127.0.0.2", sql.user(), sql.password());
}

void StartUpFixture::run_start_up() {
    window->run_guarded([this] { window->start_up_sequence(); });
}

QStringList StartUpFixture::visible_panels() const {
    QStringList names;
    for (const QFrame *panel : {window->Identification, window->Renseignement, window->Compteur_temps,
                                window->Inscription, window->Parametrage, window->Fenetre_patiente})
        if (panel->isVisible())
            names << panel->objectName();
    return names;
}

// Only timers named "Timer…" count, and the names are sorted, so the joined list does not depend
// on the order of the children.
QStringList StartUpFixture::active_timers() const {
    QStringList names;
    for (const QTimer *timer : window->findChildren<QTimer *>())
        if (timer->isActive() && timer->objectName().startsWith("Timer"))
            names << timer->objectName();
    names.sort();
    return names;
}

bool StartUpFixture::updater_file_written() const {
    return QFile::exists(folder.file(updater_file_name));
}
