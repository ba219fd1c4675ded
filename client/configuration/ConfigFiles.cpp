#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "client/configuration/TextScrambler.h"
#include "platform/PrivateFile.h"

#include <cstdio>
#include <memory>

namespace config_files {

QString no_database_placeholder() {
    return QStringLiteral("Pas de connexion à la base de données");
}

bool is_storable_value(const QString &value, qsizetype max_length) {
    return value.size() <= max_length && is_scramblable(value);
}

} // namespace config_files

using namespace config_files;

namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Lines are read into a 500-byte buffer, as every reader of these files does:
// a longer line is taken as several lines.
constexpr int line_buffer_size = 500;

// Opened for reading and writing, so that a file the client could not rewrite
// counts as missing.
File open_existing(const char *name) {
    return File(std::fopen(name, "r+"));
}

bool is_empty(std::FILE *file) {
    if (std::fgetc(file) == EOF)
        return true;
    std::rewind(file);
    return false;
}

// The next line with its line end, empty when there is none.
QByteArray read_line(std::FILE *file) {
    char buffer[line_buffer_size];
    return std::fgets(buffer, sizeof buffer, file) ? QByteArray(buffer) : QByteArray();
}

// Accepts CR LF, as the files are written, and LF alone, as an editor may leave them.
QByteArray without_line_end(QByteArray line) {
    const qsizetype end = line.indexOf('\n');
    if (end >= 0) {
        line.truncate(end);
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return line;
}

QByteArray db_file_content(const DbConfig &config) {
    QByteArray content;
    for (const QString *value : {&config.db_name, &config.db_host, &config.db_user})
        content += scramble_text(*value) + "\r\n";
    // An empty password has no line at all; a password line has no line end.
    if (!config.db_password.isEmpty())
        content += scramble_text(config.db_password);
    return content;
}

QByteArray mac_file_content(const QString &adresse_mac) {
    if (adresse_mac.isEmpty())
        return " ";
    if (adresse_mac.compare(no_database_placeholder(), Qt::CaseInsensitive) == 0)
        return {};
    if (!is_storable_value(adresse_mac, max_mac_text_length))
        return {};
    return scramble_text(adresse_mac);
}

} // namespace

std::optional<DbConfig> read_db_config() {
    const File file = open_existing(db_file_name);
    if (!file || is_empty(file.get()))
        return std::nullopt;
    DbConfig config;
    for (QString *value : {&config.db_name, &config.db_host, &config.db_user, &config.db_password})
        *value = unscramble_text(without_line_end(read_line(file.get())));
    return config;
}

bool write_db_config(const DbConfig &config) {
    const bool storable = is_storable_value(config.db_name, max_db_name_length) &&
                          is_storable_value(config.db_host, max_db_host_length) &&
                          is_storable_value(config.db_user, max_db_user_length) &&
                          is_storable_value(config.db_password, max_db_password_length);
    if (!storable)
        return false;
    return platform::replace_private_file(db_file_name, db_file_content(config));
}

std::optional<StoredMac> read_mac_config(const platform::Network &network) {
    const File file = open_existing(mac_file_name);
    if (!file || is_empty(file.get()))
        return std::nullopt;
    StoredMac stored{unscramble_text(without_line_end(read_line(file.get())))};
    const QStringList adapters = adapter_mac_texts(network);
    if (!adapters.isEmpty())
        stored.adapter = adapters.contains(stored.adresse_mac) ? StoredMac::Adapter::this_machine
                                                               : StoredMac::Adapter::other_machine;
    return stored;
}

void write_mac_config(const QString &adresse_mac) {
    platform::replace_private_file(mac_file_name, mac_file_content(adresse_mac));
}
