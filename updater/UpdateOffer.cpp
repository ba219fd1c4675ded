/*
 * Builds an update offer from a parsed description, placing the archive and its ".sig" beside
 * update.txt; a description without an archive name offers nothing.
 */
#include "updater/UpdateOffer.h"

#include "formats/UpdateDescription.h"

QString folder_url(const QString &update_txt_url) {
    // For "x/y/update.txt" this keeps "x/y/"; with no "/", it keeps nothing.
    return update_txt_url.left(update_txt_url.lastIndexOf('/') + 1);
}

std::optional<UpdateOffer> read_update_offer(const QString &file, const QString &update_txt_url) {
    const auto description = read_update_description(file);
    if (!description || description->archive_name.isEmpty())
        return std::nullopt;
    const QString archive_url = folder_url(update_txt_url) + QString::fromUtf8(description->archive_name);
    return UpdateOffer{description->version, archive_url, archive_url + ".sig"};
}
