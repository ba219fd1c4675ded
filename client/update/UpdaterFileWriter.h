#pragma once

#include "formats/UpdaterFile.h"

#include <QString>

// The folder of the running client's executable, ending with "/".
QString client_app_dir();

// What the client of version in app_dir (ending with "/") tells relevo: its
// downloads go under app_dir's updates/ folder and its update is published on
// db_host (host or host:port).
UpdaterFile client_updater_file(const QString &app_dir, const QString &version, const QString &db_host);

// Writes Updater.txt naming update_server (host or host:port) as the update
// server, or when it is empty the server address of the database
// configuration file. A file that cannot be written is skipped silently; the
// start-up goes on.
void write_updater_file(const QString &version, const QString &app_dir, const QString &update_server = {});
