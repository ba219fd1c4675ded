/*
 * Helpers for the tests that run the real kiolan: a polling wait, rows that give the test database
 * one espace, one room and one workstation, and the start of openbox and kiolan as child
 * processes. bind_this_machine files its computer under room 1, which add_espace_without_plans
 * inserts.
 */
#include "tests/support/RealProgram.h"

#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "platform/Network.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

bool eventually(const std::function<bool()> &condition, int ceiling_ms) {
    const QDeadlineTimer deadline(ceiling_ms);
    // The condition is asked before the deadline is checked, so one that already holds returns at
    // once. With the default 20000 ms and 100 ms naps, it is asked about 200 times at most.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

void add_espace_without_plans(TestDatabase &db) {
    db.exec(
        "INSERT INTO tab_config (id_espace, nom_espace, activation_forfait) VALUES (1, 'Espace test', 0)");
    db.exec("INSERT INTO tab_salle (id_salle, nom_salle, id_espace) VALUES (1, 'Salle 1', 1)");
    db.exec("INSERT INTO tab_config_logiciel (page_inscription_logiciel) VALUES (1)");
}

bool bind_this_machine(TestDatabase &db) {
    // value(0) gives an empty text when the machine lists no adapter, and the binding stops there.
    const QString mac = adapter_mac_texts(platform::LinuxNetwork()).value(0);
    if (mac.isEmpty())
        return false;
    db.exec(QString("INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                    "configurer_kiolan_computer, adresse_mac_computer) VALUES (1, 'Poste 1', 1, 1, 1, '%1')")
                .arg(mac));
    write_mac_config(mac);
    return true;
}

bool start_openbox(QProcess &openbox, QProcessEnvironment environment, const QString &config,
                   const QString &folder) {
    const QString ready = folder + "/openbox.ready";
    // environment is a copy, so HOME changes only for openbox and not for the caller.
    environment.insert("HOME", folder);
    openbox.setProcessEnvironment(environment);
    // openbox runs the --startup command once it has set itself up, so the ready file marks that
    // moment.
    openbox.start("openbox", {"--sm-disable", "--config-file", config, "--startup", "touch " + ready});
    return eventually([&ready] { return QFile::exists(ready); }, 20000);
}

bool start_kiolan(QProcess &kiolan, const QProcessEnvironment &environment, const QString &folder) {
    kiolan.setProcessEnvironment(environment);
    kiolan.setWorkingDirectory(folder);
    kiolan.start(KIOLAN_BINARY_DIR "/kiolan", {});
    // waitForStarted waits Qt's default 30 s.
    return kiolan.waitForStarted();
}
