#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The hand-over file Updater.txt in the client's working folder: the client
// writes it once, just before it starts the updater relevo, which takes it
// (reads and removes it) first thing; it tells which client runs where, which
// version it is and where its update is published. Nine CR LF lines in UTF-8, the last without a line end:
//
//   [updater]
//   AppDir=<client's folder>            DownloadsFolder=<folder for downloads>
//   AutorName=, CollectivityName=,      URL=<update description's URL>
//   ApplicationName=, ApplicationVersion=  [/updater]
//
// Values are read back by the rule of platform/ValueFile.h (the text after the
// last "=" of a line), each from its own line.
constexpr const char *updater_file_name = "Updater.txt";

struct UpdaterFile {
    QString app_dir;                // the client's folder, ending with "/"
    QByteArray application_version; // compared byte for byte with the offered one
    QString downloads_folder;       // ending with "/": downloads and the backup go under it
    QString update_txt_url;         // where the update description is published
};

// The file's bytes; nothing when a value holds a line break, which would shift
// every line after it.
std::optional<QByteArray> updater_file_bytes(const UpdaterFile &values);

// Writes the file at path, aside and renamed so that relevo never reads half a
// file. False when a value holds a line break or the file cannot be written.
bool save_updater_file(const UpdaterFile &values, const QString &path = updater_file_name);

// Reads the file at path. Nothing when it is missing, empty, starts with another
// line than "[updater]", or names a client folder or a downloads folder that is
// not an absolute path (one would be taken from whatever folder its reader runs
// in). Only the first 49 bytes of the version count, for both readers alike.
std::optional<UpdaterFile> read_updater_file(const QString &path = updater_file_name);

// Reads the file at path, as read_updater_file, and removes it, valid or not:
// one hand-over is taken once.
std::optional<UpdaterFile> take_updater_file(const QString &path = updater_file_name);
