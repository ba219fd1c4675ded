/*
 * Builds, saves and reads back the updater hand-over file. The writer refuses any value with a
 * line break, joins nine fixed-order lines with CR LF, and saves through QSaveFile so the file
 * only appears whole. The reader takes lines by position through the value-file rule, requires
 * both folders to be absolute and ends them with a slash. The taker removes the file after
 * reading, whatever the result.
 */
#include "formats/UpdaterFile.h"

#include "formats/ComparedVersion.h"
#include "platform/ValueFile.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr const char *header = "[updater]";
constexpr const char *author_text = "Kiolan developers";
constexpr const char *organisation_text = "Kiolan";
constexpr const char *application_name = "Kiolan";

// The lines' positions, from the header's (0).
constexpr int app_dir_line = 1;
// Positions 2 to 4 hold the fixed author, organisation and application lines, which are never read
// back.
constexpr int version_line = 5;
constexpr int downloads_folder_line = 6;
constexpr int url_line = 7;
// The closing [/updater] line, at position 8, is not read.
constexpr int lines_read = 8;

bool holds_line_break(const QByteArray &value) {
    return value.contains('\n') || value.contains('\r');
}

std::optional<QString> absolute_folder(const QByteArray &value) {
    const QString folder = QFile::decodeName(value);
    if (!QDir::isAbsolutePath(folder))
        return std::nullopt;
    // Example: "/opt/kiolan" becomes "/opt/kiolan/", while "/opt/kiolan/" stays as it is.
    return folder.endsWith('/') ? folder : folder + '/';
}

} // namespace

std::optional<QByteArray> updater_file_bytes(const UpdaterFile &values) {
    const QByteArray app_dir = values.app_dir.toUtf8();
    const QByteArray downloads_folder = values.downloads_folder.toUtf8();
    const QByteArray url = values.update_txt_url.toUtf8();
    if (holds_line_break(app_dir) || holds_line_break(values.application_version) ||
        holds_line_break(downloads_folder) || holds_line_break(url))
        return std::nullopt;
    const QByteArrayList lines{
        header,
        "AppDir=" + app_dir,
        QByteArray("AutorName=") + author_text,
        QByteArray("CollectivityName=") + organisation_text,
        QByteArray("ApplicationName=") + application_name,
        "ApplicationVersion=" + values.application_version,
        "DownloadsFolder=" + downloads_folder,
        "URL=" + url,
        "[/updater]",
    };
    // No line end follows the last line.
    return lines.join("\r\n");
}

bool save_updater_file(const UpdaterFile &values, const QString &path) {
    const auto content = updater_file_bytes(values);
    if (!content)
        return false;
    QSaveFile file(path);
    // Without commit the temporary file is dropped and path is left untouched; a short write fails
    // too.
    return file.open(QIODevice::WriteOnly) && file.write(*content) == content->size() && file.commit();
}

std::optional<UpdaterFile> read_updater_file(const QString &path) {
    const auto values = platform::read_value_file_bytes(path, header, lines_read);
    if (!values)
        return std::nullopt;
    const auto app_dir = absolute_folder(values->at(app_dir_line));
    const auto downloads_folder = absolute_folder(values->at(downloads_folder_line));
    if (!app_dir || !downloads_folder)
        return std::nullopt;
    return UpdaterFile{*app_dir, compared_version(values->at(version_line)), *downloads_folder,
                       QString::fromUtf8(values->at(url_line))};
}

std::optional<UpdaterFile> take_updater_file(const QString &path) {
    auto values = read_updater_file(path);
    // Removed even when reading failed, so a bad hand-over is not taken twice.
    QFile::remove(path);
    return values;
}
