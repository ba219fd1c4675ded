/*
 * Builds the description the client hands to the updater from its compiled-in version, its
 * executable folder and an update host, taking the database configuration's host when none is
 * given.
 */
#include "client/update/UpdaterFileWriter.h"

#include "client/configuration/ConfigFiles.h"

#include <QCoreApplication>

QString client_version() {
    return QStringLiteral(KIOLAN_VERSION);
}

QString client_app_dir() {
    return QCoreApplication::applicationDirPath() + "/";
}

UpdaterFile client_updater_file(const QString &app_dir, const QString &version, const QString &db_host) {
    // Only the version is turned into UTF-8 bytes; the other fields stay strings.
    return UpdaterFile{app_dir, version.toUtf8(), app_dir + "updates/",
                       QString("http://%1/kiolan/update.txt").arg(db_host)};
}

UpdaterFile client_hand_over(const QString &version, const QString &app_dir, const QString &update_server) {
    QString host = update_server;
    if (host.isEmpty()) {
        const std::optional<DbConfig> config = read_db_config();
        host = config ? config->db_host : QString();
    }
    return client_updater_file(app_dir, version, host);
}
