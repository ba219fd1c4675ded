#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the update server offers, as its update description (update.txt) says.
struct UpdateDescription {
    QByteArray offered_version; // compared byte for byte with the client's
    QString archive_url;        // the archive, in the description's folder
    QString signature_url;      // its detached signature, beside it
};

// The URL of the folder that holds the description: up to and including its last "/".
QString folder_url(const QString &update_txt_url);

// Reads a downloaded description of update_txt_url: its first line is
// "[update]" (letter case aside), line 3 gives the offered version and line 4
// the archive's file name. Nothing when the file is missing, empty, has
// another first line or names no archive.
std::optional<UpdateDescription> read_update_description(const QString &file, const QString &update_txt_url);
