/*
 * Builds the text of the updater's hand-over file from the client's folder, version and update
 * host, and writes it to disk. write_updater_file picks the host, falling back to the database
 * configuration, gets the bytes from updater_file_content and stores them through a save file that
 * replaces the target only on commit.
 */
#include "client/update/UpdaterFile.h"

#include "client/database/ConfigFiles.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr const char *author_text = "Kiolan developers";
constexpr const char *organisation_text = "Kiolan";
constexpr const char *application_name = "Kiolan";

bool holds_line_break(const QString &value) {
    return value.contains('\n') || value.contains('\r');
}

} // namespace

QString client_app_dir() {
    return QCoreApplication::applicationDirPath() + "/";
}

std::optional<QByteArray> updater_file_content(const QString &app_dir, const QString &version,
                                               const QString &db_host) {
    // Checked before any text is built, so a version such as "1.2\n" yields nothing instead of a
    // file with an extra line.
    if (holds_line_break(app_dir) || holds_line_break(version) || holds_line_break(db_host))
        return std::nullopt;
    const QStringList lines{
        "[updater]",
        "AppDir=" + app_dir,
        QString("AutorName=") + author_text,
        QString("CollectivityName=") + organisation_text,
        QString("ApplicationName=") + application_name,
        "ApplicationVersion=" + version,
        "DownloadsFolder=" + app_dir + "updates/",
        QString("URL=http://%1/kiolan/update.txt").arg(db_host),
        "[/updater]",
    };
    // CR LF goes only between lines, so the closing tag carries no line end.
    return lines.join("\r\n").toUtf8();
}

void write_updater_file(const QString &version, const QString &app_dir, const QString &update_server) {
    QString host = update_server;
    if (host.isEmpty()) {
        const std::optional<DbConfig> config = read_db_config();
        host = config ? config->db_host : QString();
    }
    const auto content = updater_file_content(app_dir, version, host);
    if (!content)
        return;
    // Written aside and renamed, so that relevo never reads half a file.
    QSaveFile file(updater_file_name);
    // Committed only after every byte was written; otherwise the uncommitted save file is
    // discarded and any earlier file stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(*content) == content->size())
        file.commit();
}
