#include "platform/LocalSettings.h"

#include <QSettings>

namespace platform {

namespace {

int positive_int(const QSettings &ini, const char *key, int fallback) {
    bool ok = false;
    const int value = ini.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// QSettings reads an unquoted value with commas as a list; a command keeps them.
QString text(const QSettings &ini, const char *key, const QString &fallback) {
    if (!ini.contains(key))
        return fallback;
    const QVariant value = ini.value(key);
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ") : value.toString();
}

QStringList names(const QSettings &ini, const char *key) {
    QStringList list;
    for (const QString &name : ini.value(key).toStringList())
        if (!name.trimmed().isEmpty())
            list << name.trimmed();
    return list;
}

} // namespace

LocalSettings LocalSettings::load(const QString &path) {
    LocalSettings s;
    const QSettings ini(path.isEmpty() ? QString(file_name) : path, QSettings::IniFormat);
    s.db_connect_timeout = positive_int(ini, "database/connect_timeout", s.db_connect_timeout);
    s.db_read_timeout = positive_int(ini, "database/read_timeout", s.db_read_timeout);
    s.db_write_timeout = positive_int(ini, "database/write_timeout", s.db_write_timeout);
    s.download_timeout = positive_int(ini, "update/download_timeout", s.download_timeout);
    s.desktop_shell_processes = names(ini, "desktop/shell_processes");
    s.desktop_shell_start_command = text(ini, "desktop/shell_start_command", s.desktop_shell_start_command);
    s.power_off_command = text(ini, "power/power_off_command", s.power_off_command);
    s.reboot_command = text(ini, "power/reboot_command", s.reboot_command);
    s.log_off_command = text(ini, "power/log_off_command", s.log_off_command);
    return s;
}

} // namespace platform
