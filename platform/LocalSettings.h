#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What differs between workstations and is not in the two configuration files:
// read from the optional kiolan.ini in the working folder. Absent keys keep the
// defaults below. No secret belongs in this file.
struct LocalSettings {
    // database: seconds before a connection attempt, a read or a write gives up
    int db_connect_timeout = 5;
    int db_read_timeout = 10;
    int db_write_timeout = 10;

    // update: seconds before a download of the update description gives up
    int download_timeout = 5;

    // desktop: executable names of the desktop shell's processes, stopped while the
    // visitor login is up (compared without regard to case; none by default), and the
    // command that starts the shell again (run by /bin/sh, which is waited for).
    QStringList desktop_shell_processes;
    QString desktop_shell_start_command;

    // power: the commands of the three power buttons of the login screen, run by /bin/sh.
    QString power_off_command = "systemctl poweroff";
    QString reboot_command = "systemctl reboot";
    QString log_off_command = "loginctl terminate-session ${XDG_SESSION_ID:-self}";

    static constexpr const char *file_name = "kiolan.ini";

    // Reads path (kiolan.ini of the working folder when empty).
    static LocalSettings load(const QString &path = QString());
};

} // namespace platform
