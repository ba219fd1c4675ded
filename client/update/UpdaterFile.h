#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The hand-over file Updater.txt in the client's working folder: it tells the
// client's own update check and the updater relevo which client runs where,
// which version it is and where its update is published. Nine CR LF lines, the
// last without a line end; values are read back by the rule of
// platform/ValueFile.h (the text after the last "=").
constexpr const char *updater_file_name = "Updater.txt";

// The folder of the running client's executable, ending with "/".
QString client_app_dir();

// The file's bytes (UTF-8) for a client of version in app_dir (ending with "/")
// whose update server is db_host; nothing when a value holds a line break, which
// would shift every line after it.
std::optional<QByteArray> updater_file_content(const QString &app_dir, const QString &version,
                                               const QString &db_host);

// Writes Updater.txt naming update_server (host or host:port) as the update
// server, or when it is empty the server address of the database
// configuration file. A file that cannot be written is skipped silently; the
// start-up goes on.
void write_updater_file(const QString &version, const QString &app_dir, const QString &update_server = {});
