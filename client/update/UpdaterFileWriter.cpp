#include "client/update/UpdaterFileWriter.h"

#include "client/configuration/ConfigFiles.h"

#include <QCoreApplication>

QString client_app_dir() {
    return QCoreApplication::applicationDirPath() + "/";
}

UpdaterFile client_updater_file(const QString &app_dir, const QString &version, const QString &db_host) {
    return UpdaterFile{app_dir, version.toUtf8(), app_dir + "updates/",
                       QString("http://%1/kiolan/update.txt").arg(db_host)};
}

void write_updater_file(const QString &version, const QString &app_dir, const QString &update_server) {
    QString host = update_server;
    if (host.isEmpty()) {
        const std::optional<DbConfig> config = read_db_config();
        host = config ? config->db_host : QString();
    }
    save_updater_file(client_updater_file(app_dir, version, host));
}
