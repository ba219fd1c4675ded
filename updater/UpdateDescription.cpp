/*
 * Turns a downloaded update.txt into the offered version, capped at 49 bytes, and the archive and
 * signature URLs beside the description.
 */
#include "updater/UpdateDescription.h"

#include "platform/ValueFile.h"

QString folder_url(const QString &update_txt_url) {
    // For "x/y/update.txt" this keeps "x/y/"; with no "/", lastIndexOf gives -1 and the result is
    // empty.
    return update_txt_url.left(update_txt_url.lastIndexOf('/') + 1);
}

std::optional<UpdateDescription> read_update_description(const QString &file, const QString &update_txt_url) {
    const auto values = platform::read_value_file_bytes(file, "[update]", 4);
    if (!values || values->at(3).isEmpty())
        return std::nullopt;
    const QString archive_url = folder_url(update_txt_url) + QString::fromUtf8(values->at(3));
    return UpdateDescription{values->at(2).left(49), archive_url, archive_url + ".sig"};
}
