#pragma once

#include "platform/DatabaseHost.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// What differs between workstations and is not in the two configuration files:
// read from the optional kiolan.ini in the working folder. Absent keys keep the
// defaults below, and so do values that are refused. No secret belongs in this file.
// Every key, its default and its meaning for an administrator are listed in
// LocalSettingsCatalogue, from which the example kiolan.ini is made.
struct LocalSettings {
    // Every time-out is a whole number of seconds in this range. Beyond an hour
    // a kiosk waiting on a server is as good as frozen.
    static constexpr int min_timeout_seconds = 1;
    static constexpr int max_timeout_seconds = 3600;

    // database: seconds before a connection attempt, a read or a write gives up
    int db_connect_timeout = 5;
    int db_read_timeout = 10;
    int db_write_timeout = 10;
    // database: the TCP port of the configuration file's host; 0: the client
    // library's default (MYSQL_TCP_PORT, else 3306).
    int db_port = 0;
    // database: tls = required asks for an encrypted connection whose server
    // certificate verifies against the authority of tls_ca (a PEM file; the
    // system's authorities when empty); off by default, as a server may offer none.
    bool db_tls_required = false;
    QString db_tls_ca;
    // database: connection = kept keeps one connection from one piece of work
    // to the next; per_work opens one for each piece and closes it at its end.
    bool db_keep_connection = true;
    // database: further_hosts lists further servers of the same database
    // (host or host:port, separated by commas), tried in turn after the host of
    // the configuration file when a connection fails or a server is not ready;
    // an entry that is not one is refused and left out.
    std::vector<DatabaseHost> db_further_hosts;
    // database: host_order = in_order starts every workstation on the
    // configuration file's host; spread starts each on a host chosen by its
    // host name, so that the workstations spread over the servers.
    bool db_spread_hosts = false;

    // update: seconds before a download of the update description gives up
    int download_timeout = 5;
    // update: seconds before the download of an update archive gives up, and the
    // largest archive taken, in MiB; a larger one is refused as it arrives.
    int archive_download_timeout = 600;
    int archive_max_mib = 256;
    static constexpr int max_archive_mib = 4096;
    // update: host, or host:port, of the update server; empty: the database host.
    QString update_server;
    // update: the 32-byte Ed25519 public key that an update archive's signature
    // must verify with; empty (none, or a value that is not one) means that no
    // update is installed.
    QByteArray update_public_key;

    // desktop: executable names of the desktop shell's processes, stopped while the
    // visitor login is up (compared without regard to case; none by default), and the
    // command that starts the shell again (run by /bin/sh, which is waited for).
    QStringList desktop_shell_processes;
    QString desktop_shell_start_command;
    // desktop: the account the visitor's desktop runs under, apart from the client's
    // own so that it cannot read the client's folder; empty (the default): the
    // desktop shell above, under the client's account. With an account, the lock
    // runs the stop command (ends every process of that account) instead of ending
    // the shell's processes, and a hand-over runs the start command; both run by
    // /bin/sh, which is waited for.
    QString desktop_visitor_account;
    QString desktop_visitor_start_command;
    QString desktop_visitor_stop_command;
    // desktop: run by /bin/sh on the command worker at the end of each session:
    // puts the visitor's home back as it was; empty (the default): nothing.
    QString desktop_reset_visitor_home_command;
    // desktop: seconds any command of the client (desktop, power) may run before
    // its process group is ended and it counts as failed.
    int desktop_command_timeout = 30;
    // desktop: the limits of the visitor's programs, given to the start command
    // as KIOLAN_VISITOR_TASKS_MAX and KIOLAN_VISITOR_MEMORY_MAX: the most
    // processes and threads at once, and their memory, "auto" (what the machine
    // has less what the kiosk needs), a size with K, M, G or T (powers of 1024,
    // 64M at least) or a share of the machine's memory from 1% to 100%.
    int desktop_visitor_tasks_max = 512;
    static constexpr int min_visitor_tasks = 16;
    static constexpr int max_visitor_tasks = 4194304; // the kernel's most pids
    QString desktop_visitor_memory_max = "auto";

    // power: the commands of the three power buttons of the login screen, run by /bin/sh.
    QString power_off_command = "systemctl poweroff";
    QString reboot_command = "systemctl reboot";
    QString log_off_command = "loginctl terminate-session ${XDG_SESSION_ID:-self}";

    // login: the key chord that reveals the power buttons of the login screen,
    // when the espace allows it: a key and modifiers that must all be held.
    QString power_buttons_chord = "Ctrl+Shift+F11";

    // session: minutes before the end of a visitor's credit at which the counter
    // comes to the front with a notice, when the session will end by itself; 0 = none.
    int first_warning_minutes = 5;
    int last_warning_minutes = 1;

    // display: the factor the full-screen screens are drawn at, from 1 to 4;
    // 0 ("auto", the default): the screen's height over 768, never below 1.
    double display_scale = 0;
    static constexpr double max_display_scale = 4;
    // display: the espace's own look on the visitor login: a logo above the
    // login box and a background, an image or else a colour. The files are
    // named relative to the working folder; empty or invalid: none.
    QString display_logo;
    QString display_background_image;
    QColor display_background_colour;
    // display: high contrast, dark text on white or white text on black, the
    // text of the full-screen screens larger.
    enum class Contrast { normal, black_on_white, white_on_black };
    Contrast display_contrast = Contrast::normal;

    // accessibility: whether speech is on when the lock comes up (each visitor
    // login starts from it again), its rate from -10 (slowest) to 10, 0 the
    // voice's own, and its volume from 0 to 100.
    bool speech_on = false;
    int speech_rate = 0;
    int speech_volume = 80;
    static constexpr int max_speech_rate = 10;

    // The values load refused, one English sentence each naming the key and the
    // value, for the log; empty when every value was taken.
    QStringList problems;

    static constexpr const char *file_name = "kiolan.ini";

    bool operator==(const LocalSettings &) const = default;

    // Reads path (kiolan.ini of the working folder when empty).
    static LocalSettings load(const QString &path = QString());
};

} // namespace platform
