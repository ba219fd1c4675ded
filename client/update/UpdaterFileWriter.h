#pragma once

#include "formats/UpdaterFile.h"

#include <QString>

// The running client's version, as it hands it to relevo.
QString client_version();

// The folder of the running client's executable, ending with "/".
QString client_app_dir();

// What the client of version in app_dir (ending with "/") tells relevo: its
// downloads go under app_dir's updates/ folder and its update is published on
// db_host (host or host:port).
UpdaterFile client_updater_file(const QString &app_dir, const QString &version, const QString &db_host);

// The same, published on update_server (host or host:port), or when it is
// empty on the server of the database configuration file.
UpdaterFile client_hand_over(const QString &version, const QString &app_dir,
                             const QString &update_server = {});
