#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The hand-over file that the client leaves in its folder for the updater.
constexpr const char *updater_file_name = "Updater.txt";

// What the hand-over file tells the updater about the client to update.
struct HandOver {
    QString app_dir;          // the client's folder, ending with "/"
    QByteArray local_version; // compared byte for byte with the offered one
    QString downloads_folder; // ending with "/": the backup goes under it
    QString update_txt_url;   // where the update description is published
};

// Reads the hand-over file and deletes it, valid or not. Nothing when it is
// missing, empty, starts with another line than "[updater]", or names a client
// folder or a downloads folder that is not an absolute path.
std::optional<HandOver> read_updater_file(const QString &path = updater_file_name);
