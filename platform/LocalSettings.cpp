#include "platform/LocalSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

namespace platform {

namespace {

// Whether a raw value holds a ';' outside double quotes, where the INI format
// ends the value and takes the rest for a comment.
bool cut_by_semicolon(const QByteArray &value) {
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (quoted && value[i] == '\\')
            ++i; // an escaped character inside quotes
        else if (value[i] == '"')
            quoted = !quoted;
        else if (!quoted && value[i] == ';')
            return true;
    }
    return false;
}

// The section/key names of the file whose value a ';' cuts short.
QSet<QString> cut_values(const QString &path) {
    QSet<QString> cut;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cut;
    QString section;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = QString::fromUtf8(line.mid(1, line.size() - 2)).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith(';') || line.startsWith('#') || equals <= 0)
            continue;
        if (cut_by_semicolon(line.mid(equals + 1)))
            cut.insert(section + '/' + QString::fromUtf8(line.left(equals)).trimmed());
    }
    return cut;
}

// QSettings reads an unquoted value with commas as a list; a command keeps them.
QString text(const QSettings &ini, const char *key, const QString &fallback) {
    if (!ini.contains(key))
        return fallback;
    const QVariant value = ini.value(key);
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ") : value.toString();
}

// A whole number of units from min to max. The value is parsed as text:
// QVariant's own conversion to int wraps numbers beyond 32 bits (4294967297
// would give 1 second).
int bounded_number(const QSettings &ini, const char *key, int fallback, int min, int max, const char *unit,
                   QStringList &problems) {
    if (!ini.contains(key))
        return fallback;
    const QString value = text(ini, key, QString());
    bool ok = false;
    const qlonglong number = value.trimmed().toLongLong(&ok);
    if (ok && number >= min && number <= max)
        return static_cast<int>(number);
    problems << QString("%1: %2=%3 is refused, a whole number of %4 from %5 to %6 is expected; %7 is used")
                    .arg(ini.fileName(), key, value, unit)
                    .arg(min)
                    .arg(max)
                    .arg(fallback);
    return fallback;
}

int timeout_seconds(const QSettings &ini, const char *key, int fallback, QStringList &problems) {
    return bounded_number(ini, key, fallback, LocalSettings::min_timeout_seconds,
                          LocalSettings::max_timeout_seconds, "seconds", problems);
}

// From 0 (no warning) to a day.
int warning_minutes(const QSettings &ini, const char *key, int fallback, QStringList &problems) {
    return bounded_number(ini, key, fallback, 0, 24 * 60, "minutes", problems);
}

// The key is public: it only verifies. Base64 of its 32 raw bytes, as
// relevo-publish prints it.
QByteArray public_key(const QSettings &ini, const char *key, QStringList &problems) {
    const QString value = text(ini, key, QString()).trimmed();
    if (value.isEmpty())
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 32)
        return decoded.decoded;
    problems << QString("%1: %2 is refused, the base64 of a 32-byte Ed25519 public key is expected; "
                        "no update will be installed")
                    .arg(ini.fileName(), key);
    return {};
}

// A key that takes one of two words, compared without regard to case.
struct TwoWords {
    const char *first; // the two words, in the order a refusal names them
    const char *second;
    const char *absent;  // taken when the key is not there
    const char *refused; // taken in place of any other value
};

// The word the key holds; another value is refused, and said in problems.
QString one_of(const QSettings &ini, const char *key, const TwoWords &words, QStringList &problems) {
    const QString value = text(ini, key, words.absent).trimmed().toLower();
    if (value == words.first || value == words.second)
        return value;
    problems << QString("%1: %2=%3 is refused, %4 or %5 is expected; %6 is used")
                    .arg(ini.fileName(), key, value, words.first, words.second, words.refused);
    return words.refused;
}

// off or required. Another value is refused in favour of required: whoever
// wrote it meant some protection, and a connection that fails says so.
bool tls_required(const QSettings &ini, const char *key, QStringList &problems) {
    return one_of(ini, key, {"off", "required", "off", "required"}, problems) == "required";
}

// kept or per_work. Another value is refused in favour of kept.
bool connection_kept(const QSettings &ini, const char *key, QStringList &problems) {
    return one_of(ini, key, {"kept", "per_work", "kept", "kept"}, problems) == "kept";
}

// The entries that name a server; each other one is refused by name.
std::vector<DatabaseHost> database_hosts(const QSettings &ini, const char *key, QStringList &problems) {
    std::vector<DatabaseHost> hosts;
    for (const QString &entry : ini.value(key).toStringList()) {
        if (entry.trimmed().isEmpty())
            continue;
        if (const std::optional<DatabaseHost> host = parse_database_host(entry))
            hosts.push_back(*host);
        else
            problems << QString("%1: %2 holds \"%3\", which is refused and left out: host or host:port is "
                                "expected")
                            .arg(ini.fileName(), key, entry.trimmed());
    }
    return hosts;
}

// The host list, read whole or not at all: QSettings ends the value at a ';'
// outside double quotes, which would leave out the hosts after it.
std::vector<DatabaseHost> database_host_list(const QSettings &ini, const QSet<QString> &cut, const char *key,
                                             QStringList &problems) {
    if (!cut.contains(key))
        return database_hosts(ini, key, problems);
    problems << QString("%1: %2 holds a ';' outside double quotes, where the value would end; it is refused "
                        "and no further host is used: separate the hosts with commas")
                    .arg(ini.fileName(), key);
    return {};
}

// A TCP port from 1 to 65535; empty or absent: 0, the client library's default.
int port_number(const QSettings &ini, const char *key, QStringList &problems) {
    if (text(ini, key, QString()).trimmed().isEmpty())
        return 0;
    return bounded_number(ini, key, 0, 1, 65535, "port", problems);
}

// in_order or spread. Another value is refused in favour of in_order.
bool hosts_spread(const QSettings &ini, const char *key, QStringList &problems) {
    return one_of(ini, key, {"in_order", "spread", "in_order", "in_order"}, problems) == "spread";
}

// auto (0), or a factor from 1 to max_display_scale.
double scale_factor(const QSettings &ini, const char *key, QStringList &problems) {
    const QString value = text(ini, key, "auto").trimmed();
    if (value.compare("auto", Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const double factor = value.toDouble(&ok);
    if (ok && factor >= 1 && factor <= LocalSettings::max_display_scale)
        return factor;
    problems << QString("%1: %2=%3 is refused, auto or a number from 1 to %4 is expected; auto is used")
                    .arg(ini.fileName(), key, value)
                    .arg(LocalSettings::max_display_scale);
    return 0;
}

// A colour as #rrggbb or by its SVG name; an invalid one is refused.
QColor colour(const QSettings &ini, const char *key, QStringList &problems) {
    const QString value = text(ini, key, QString()).trimmed();
    if (value.isEmpty())
        return {};
    if (QColor::isValidColorName(value))
        return QColor::fromString(value);
    problems << QString("%1: %2=%3 is refused, a colour as #rrggbb or by its name is expected; none is used")
                    .arg(ini.fileName(), key, value);
    return {};
}

LocalSettings::Contrast contrast(const QSettings &ini, const char *key, QStringList &problems) {
    const QString value = text(ini, key, "off").trimmed().toLower();
    if (value == "black-on-white")
        return LocalSettings::Contrast::black_on_white;
    if (value == "white-on-black")
        return LocalSettings::Contrast::white_on_black;
    if (value != "off")
        problems << QString("%1: %2=%3 is refused, off, black-on-white or white-on-black is expected; off is "
                            "used")
                        .arg(ini.fileName(), key, value);
    return LocalSettings::Contrast::normal;
}

// on or off; another value is refused in favour of the default.
bool on_off(const QSettings &ini, const char *key, bool fallback, QStringList &problems) {
    const char *const taken = fallback ? "on" : "off";
    return one_of(ini, key, {"on", "off", taken, taken}, problems) == "on";
}

// auto, a size of at least 64 MiB with K, M, G or T, or a share from 1% to
// 100%, written the way systemd's MemoryMax takes it.
QString memory_limit(const QSettings &ini, const char *key, QStringList &problems) {
    const QString value = text(ini, key, "auto").trimmed();
    if (value.compare("auto", Qt::CaseInsensitive) == 0)
        return "auto";
    static const QRegularExpression form("^([0-9]{1,12})([KMGT%]?)$",
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(value);
    if (match.hasMatch()) {
        const QString unit = match.captured(2).toUpper();
        const qlonglong number = match.captured(1).toLongLong();
        const bool share_ok = unit == "%" && number >= 1 && number <= 100;
        // Bytes per unit; a size is taken up to 1 PiB.
        const qlonglong scale =
            unit.isEmpty() ? 1 : qlonglong(1) << (10 * (QString("KMGT").indexOf(unit) + 1));
        const bool size_ok =
            unit != "%" && number <= (qlonglong(1) << 50) / scale && number * scale >= (qlonglong(64) << 20);
        if (share_ok || size_ok)
            return QString::number(number) + unit;
    }
    problems << QString(
                    "%1: %2=%3 is refused, auto, a size of at least 64M (with K, M, G or T) or a share from "
                    "1% to 100% is expected; auto is used")
                    .arg(ini.fileName(), key, value);
    return "auto";
}

QStringList names(const QSettings &ini, const char *key) {
    QStringList list;
    for (const QString &name : ini.value(key).toStringList())
        if (!name.trimmed().isEmpty())
            list << name.trimmed();
    return list;
}

// A command, read whole or not at all: a command cut short at a ';' would do
// something else than what was written.
QString command(const QSettings &ini, const QSet<QString> &cut, const char *key, const QString &fallback,
                QStringList &problems) {
    if (!cut.contains(key))
        return text(ini, key, fallback);
    problems << QString("%1: %2 holds a ';' outside double quotes, where the value would end; it is refused "
                        "and \"%3\" is used: write the whole command between double quotes")
                    .arg(ini.fileName(), key, fallback);
    return fallback;
}

} // namespace

LocalSettings LocalSettings::load(const QString &path) {
    LocalSettings s;
    const QString file = path.isEmpty() ? QString(file_name) : path;
    const QSettings ini(file, QSettings::IniFormat);
    const QSet<QString> cut = cut_values(file);
    s.db_connect_timeout = timeout_seconds(ini, "database/connect_timeout", s.db_connect_timeout, s.problems);
    s.db_read_timeout = timeout_seconds(ini, "database/read_timeout", s.db_read_timeout, s.problems);
    s.db_write_timeout = timeout_seconds(ini, "database/write_timeout", s.db_write_timeout, s.problems);
    s.db_port = port_number(ini, "database/port", s.problems);
    s.db_tls_required = tls_required(ini, "database/tls", s.problems);
    s.db_tls_ca = text(ini, "database/tls_ca", s.db_tls_ca).trimmed();
    s.db_keep_connection = connection_kept(ini, "database/connection", s.problems);
    s.db_further_hosts = database_host_list(ini, cut, "database/further_hosts", s.problems);
    s.db_spread_hosts = hosts_spread(ini, "database/host_order", s.problems);
    s.download_timeout = timeout_seconds(ini, "update/download_timeout", s.download_timeout, s.problems);
    s.archive_download_timeout =
        timeout_seconds(ini, "update/archive_download_timeout", s.archive_download_timeout, s.problems);
    s.archive_max_mib = bounded_number(ini, "update/archive_max_mib", s.archive_max_mib, 1, max_archive_mib,
                                       "MiB", s.problems);
    s.update_server = text(ini, "update/server", s.update_server).trimmed();
    s.update_public_key = public_key(ini, "update/signing_public_key", s.problems);
    s.desktop_shell_processes = names(ini, "desktop/shell_processes");
    s.desktop_shell_start_command =
        command(ini, cut, "desktop/shell_start_command", s.desktop_shell_start_command, s.problems);
    s.desktop_visitor_account = text(ini, "desktop/visitor_account", s.desktop_visitor_account).trimmed();
    s.desktop_visitor_start_command =
        command(ini, cut, "desktop/visitor_start_command", s.desktop_visitor_start_command, s.problems);
    s.desktop_visitor_stop_command =
        command(ini, cut, "desktop/visitor_stop_command", s.desktop_visitor_stop_command, s.problems);
    s.desktop_reset_visitor_home_command = command(ini, cut, "desktop/reset_visitor_home_command",
                                                   s.desktop_reset_visitor_home_command, s.problems);
    s.desktop_command_timeout =
        timeout_seconds(ini, "desktop/command_timeout", s.desktop_command_timeout, s.problems);
    s.desktop_visitor_tasks_max =
        bounded_number(ini, "desktop/visitor_tasks_max", s.desktop_visitor_tasks_max, min_visitor_tasks,
                       max_visitor_tasks, "tasks", s.problems);
    s.desktop_visitor_memory_max = memory_limit(ini, "desktop/visitor_memory_max", s.problems);
    s.power_off_command = command(ini, cut, "power/power_off_command", s.power_off_command, s.problems);
    s.reboot_command = command(ini, cut, "power/reboot_command", s.reboot_command, s.problems);
    s.log_off_command = command(ini, cut, "power/log_off_command", s.log_off_command, s.problems);
    s.power_buttons_chord = text(ini, "login/power_buttons_chord", s.power_buttons_chord);
    s.first_warning_minutes =
        warning_minutes(ini, "session/first_warning_minutes", s.first_warning_minutes, s.problems);
    s.last_warning_minutes =
        warning_minutes(ini, "session/last_warning_minutes", s.last_warning_minutes, s.problems);
    s.display_scale = scale_factor(ini, "display/scale", s.problems);
    s.display_logo = text(ini, "display/logo", s.display_logo).trimmed();
    s.display_background_image = text(ini, "display/background_image", s.display_background_image).trimmed();
    s.display_background_colour = colour(ini, "display/background_colour", s.problems);
    s.display_contrast = contrast(ini, "display/high_contrast", s.problems);
    s.speech_on = on_off(ini, "accessibility/speech", s.speech_on, s.problems);
    s.speech_rate = bounded_number(ini, "accessibility/speech_rate", s.speech_rate, -max_speech_rate,
                                   max_speech_rate, "steps", s.problems);
    s.speech_volume =
        bounded_number(ini, "accessibility/speech_volume", s.speech_volume, 0, 100, "percent", s.problems);
    return s;
}

} // namespace platform
