/*
 * Gives each client test a fresh database and a newly built Kiosk on the fake platform. SetUp
 * writes the database configuration, empties the tables, inserts espaces 2 and 5 and room 3, and
 * then builds the client with its update check stopped. The helpers insert rows in the shapes the
 * client reads. settle() waits until both workers have run dry. The queries find the client's
 * screens, timers and parts by type or object name.
 */
#include "tests/support/app/KioskFixture.h"

#include "client/configuration/ConfigFiles.h"
#include "client/database/DatabaseWorker.h"
#include "client/frame/KioskWindow.h"
#include "client/startup/StartUp.h"
#include "client/update/UpdateCheck.h"
#include "client/update/UpdaterFileWriter.h"
#include "platform/CommandWorker.h"
#include "tests/support/app/KioskProbe.h"

#include <QFile>
#include <QTimer>

void KioskFixture::SetUp() {
    folder.bind_test_database();
    sql.clear_tables();
    // Ids 2 and 5 are espace_id and other_espace_id.
    sql.exec("INSERT INTO tab_config (id_espace, nom_espace) VALUES (2, 'Espace Jean Jaurès'), (5, 'Autre "
             "espace')");
    sql.exec("INSERT INTO tab_salle (id_salle, nom_salle, id_espace) VALUES (3, 'Salle du fond', 2)");
    remake_client();
}

void KioskFixture::remake_client() {
    // The old client is destroyed before the new one is made, so two clients never exist at once.
    kiosk.reset();
    kiosk = std::make_unique<Kiosk>(fake.platform());
    // The waiting screen is over; its own tests are UpdateCheckTest.cpp.
    part_of<UpdateCheck>(*kiosk).stop();
    kiosk->window().show();
}

void KioskFixture::TearDown() {
    kiosk.reset();
}

void KioskFixture::bind_workstation(int usage, int configurer, const QString &mac, const QString &name) {
    // Computer id 7 in room 3 is fixed, so a test can call this once per clean database.
    sql.exec(QString("INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                     "configurer_kiolan_computer, adresse_mac_computer) VALUES (7, '%1', 3, %2, %3, '%4')")
                 .arg(name)
                 .arg(usage)
                 .arg(configurer)
                 .arg(mac));
    // The same MAC goes into the row and into the MAC file, so the client finds its computer row
    // through it.
    write_mac_config(mac);
}

void KioskFixture::add_settings(int page_inscription) {
    sql.exec(QString("INSERT INTO tab_config_logiciel (id_espace, page_inscription_logiciel) VALUES (2, %1)")
                 .arg(page_inscription));
}

void KioskFixture::add_message(int espace_message, const QString &text, int status) {
    // Quotes are doubled, so "l'espace" is stored as "l'espace".
    sql.exec(QString("INSERT INTO tab_message_kiolan (espace_message, corp_message, status_message) "
                     "VALUES (%1, '%2', %3)")
                 .arg(espace_message)
                 .arg(QString(text).replace("'", "''"))
                 .arg(status));
}

// Only the host changes; name and accounts stay valid, so a test sees a connection refused rather
// than a login refused.
void KioskFixture::point_at_closed_port() {
    // The test server listens on 127.0.0.1 only: the rest of the loopback range refuses at once.
    write_db_config({sql.name(), "127.0.0.2", sql.user(), sql.password()});
}

void KioskFixture::run_start_up() {
    part_of<StartUp>(*kiosk).start_up_sequence();
    settle();
}

// Stops only when both workers are idle and neither has pending work, after a pass that waited on
// both.
void KioskFixture::settle() {
    // Work on one worker may ask for work on the other.
    do {
        part_of<DatabaseWorker>(*kiosk).wait_until_idle();
        part_of<platform::CommandWorker>(*kiosk).wait_until_idle();
    } while (part_of<DatabaseWorker>(*kiosk).pending() > 0 ||
             part_of<platform::CommandWorker>(*kiosk).pending() > 0);
}

QStringList KioskFixture::visible_screens() const {
    QWidget *screen = kiosk->window().visible_screen();
    // An empty list means that no screen is visible.
    return screen ? QStringList{screen->objectName()} : QStringList{};
}

QStringList KioskFixture::running_timers() const {
    QStringList names;
    for (const QTimer *t : kiosk->findChildren<QTimer *>())
        if (t->isActive())
            names << t->objectName();
    // Sorted, so a comparison does not depend on the order of the children.
    names.sort();
    return names;
}

QTimer *KioskFixture::timer(const char *name) const {
    // Null when no timer has that name.
    return kiosk->findChild<QTimer *>(name);
}

bool KioskFixture::updater_file_written() const {
    return QFile::exists(folder.file(updater_file_name));
}
