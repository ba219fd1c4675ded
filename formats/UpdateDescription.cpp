/*
 * Writes and reads update.txt: the writer joins the header and three key lines with CR LF, and the
 * reader takes the same lines back by position through the value-file rule, cutting the version to
 * its compared bytes.
 */
#include "formats/UpdateDescription.h"

#include "formats/ComparedVersion.h"
#include "platform/ValueFile.h"

namespace {

constexpr const char *header = "[update]";
// The lines' positions, from the header's (0).
constexpr int published_line = 1;
constexpr int version_line = 2;
constexpr int archive_line = 3;
// The header plus three values: four lines read.
constexpr int lines_read = 4;

} // namespace

QByteArray update_description_bytes(const UpdateDescription &values) {
    return QByteArray(header) + "\r\nPublished=" + values.published + "\r\nVersion=" + values.version +
           "\r\nArchive=" + values.archive_name + "\r\n";
}

std::optional<UpdateDescription> read_update_description(const QString &path) {
    const auto values = platform::read_value_file_bytes(path, header, lines_read);
    if (!values)
        return std::nullopt;
    return UpdateDescription{values->at(published_line), compared_version(values->at(version_line)),
                             values->at(archive_line)};
}
