#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the update server offers, as its update description (update.txt) says.
struct UpdateOffer {
    QByteArray offered_version; // compared byte for byte with the client's
    QString archive_url;        // the archive, in the description's folder
    QString signature_url;      // its detached signature, beside it
};

// The URL of the folder that holds the description: up to and including its last "/".
QString folder_url(const QString &update_txt_url);

// Reads a downloaded description of update_txt_url. Nothing when it is not a
// description (formats/UpdateDescription.h) or names no archive.
std::optional<UpdateOffer> read_update_offer(const QString &file, const QString &update_txt_url);
