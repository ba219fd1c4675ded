/*
 * Keeps one table describing every local setting and turns it into two texts: an example
 * kiolan.ini whose keys are all commented out, and a Markdown table of key, default and meaning.
 * Both walk the table in the same order. The example starts a new section heading whenever the
 * section before a key's '/' changes, so keys of one section must stay next to each other or their
 * heading is written again. Each entry gives, in order, the key, its default, what stands for the
 * default when that is empty, and a one-paragraph description.
 */
#include "platform/LocalSettingsCatalogue.h"

#include <QStringList>

namespace platform {

namespace {

// Wrapped by example_local_settings(); a description is one paragraph.
constexpr LocalSettingDescription descriptions[] = {
    {"database/connect_timeout", "5", "",
     "Seconds before a connection attempt to the database gives up (1 to 3600)."},
    {"database/read_timeout", "10", "", "Seconds before a statement's answer is given up (1 to 3600)."},
    {"database/write_timeout", "10", "", "Seconds before sending a statement is given up (1 to 3600)."},
    {"database/port", "", "the client library's: 3306, or MYSQL_TCP_PORT from the environment",
     "The TCP port of the database server that the configuration file names (1 to 65535). A host named "
     "\"localhost\" is reached through the local socket instead, where no port counts: name it 127.0.0.1 to "
     "use this port on the same machine. Each entry of further_hosts names its own port."},
    {"database/tls", "off", "",
     "\"required\": the connection to the database is encrypted and the server's certificate verified, or "
     "there is no connection (the password is not sent to a server that cannot show such a certificate); "
     "\"off\": nothing is asked, as the shared server may offer no TLS. Any other value is refused in "
     "favour of \"required\"."},
    {"database/tls_ca", "", "the system's authorities",
     "The authority (a PEM file) that the database server's certificate must verify against when tls is "
     "\"required\"."},
    {"database/connection", "kept", "",
     "\"kept\": one connection serves one piece of database work after the other (its session setting sent "
     "once); a statement that fails, or a connection unused for more than 10 seconds that does not answer a "
     "ping, gives way to a new connection, so a server's restart costs at most one failed piece of work. "
     "\"per_work\": each piece of work opens a connection and closes it at its end. The server sees the "
     "same statements in the same order either way. Any other value is refused in favour of \"kept\"."},
    {"database/further_hosts", "", "none",
     "Further servers of the same database (the other nodes of a MariaDB Galera cluster), host or "
     "host:port ([address]:port for IPv6) separated by commas: a connection that fails, or a node that is "
     "not ready (not Synced, or wsrep_ready OFF), gives way to the next server in turn; the configuration "
     "file's host comes first. An entry that is not one is refused and left out; a \";\" outside double "
     "quotes (where the value would end) refuses the whole list."},
    {"database/host_order", "in_order", "",
     "\"in_order\": every workstation begins its turn at the configuration file's host; \"spread\": each "
     "begins at the server its host name picks (a stable hash), so that the workstations spread over the "
     "servers. Either way a connection begins at the server that served the last one, or after it when it "
     "failed; with \"spread\", a workstation served elsewhere tries its own server again every minute. Any "
     "other value is refused in favour of \"in_order\"."},
    {"update/download_timeout", "5", "",
     "Seconds before the download of the update description gives up (1 to 3600). A description is at most "
     "64 KiB; a longer answer is cut off there and refused."},
    {"update/server", "", "the database host",
     "Host, or host:port, of the update server: the update description is "
     "http://<server>/kiolan/update.txt."},
    {"update/signing_public_key", "", "none",
     "The public key that update archives must be signed with, as relevo-publish prints it (base64 of the "
     "32-byte Ed25519 key). Without it no update is installed."},
    {"update/archive_max_mib", "256", "",
     "The largest update archive taken, in MiB (1 to 4096); a larger one is refused as it arrives."},
    {"update/archive_download_timeout", "600", "",
     "Seconds before the download of an update archive gives up (1 to 3600)."},
    {"login/power_buttons_chord", "Ctrl+Shift+F11", "",
     "The key chord that, typed in the login field, reveals the four power buttons when the espace allows "
     "it (config_menu_logiciel): a key and the modifiers that must all be held, as Qt writes key "
     "sequences."},
    {"display/scale", "auto", "",
     "The factor the full-screen screens (visitor login, survey, registration form, relevo's window) are "
     "drawn at: \"auto\", the screen's height over 768 and never below 1, or a number from 1 to 4. The small "
     "windows keep their sizes."},
    {"display/logo", "", "none",
     "The espace's logo, shown above the login box of the visitor login: an image file (PNG, JPEG...) named "
     "relative to the client's folder."},
    {"display/background_image", "", "none",
     "An image file, named relative to the client's folder, covering the visitor login's background."},
    {"display/background_colour", "", "none",
     "The visitor login's background colour (#rrggbb or a name such as navy), where no image is given."},
    {"display/high_contrast", "off", "",
     "High contrast for every screen, with the text of the full-screen screens a quarter larger: "
     "\"black-on-white\" or \"white-on-black\"; \"off\" keeps the usual colours."},
    {"accessibility/speech", "off", "",
     "\"on\": the screens speak from the start of each login; \"off\": until the visitor's chord "
     "(Ctrl+Alt+S) turns speech on. Each new login starts from this value again."},
    {"accessibility/speech_rate", "0", "",
     "The voice's rate, from -10 (slowest) to 10; 0 is the voice's own."},
    {"accessibility/speech_volume", "80", "",
     "The volume of speech and tones, from 0 to 100 percent of the system's."},
    {"session/first_warning_minutes", "5", "",
     "Minutes before the end of a visitor's credit at which the counter strip comes to the front with a "
     "notice, when the session will end by itself (0 to 1440; 0 switches it off)."},
    {"session/last_warning_minutes", "1", "", "The same, for the last notice (0 to 1440)."},
    {"desktop/shell_processes", "", "none: no shell to stop or start",
     "Executable names of the desktop shell's processes, separated by commas, compared without regard to "
     "case: stopped once a second while the visitor login is up, started again for sessions, staff sessions "
     "and workshops, and when the client is quit. For LXDE, for instance: lxpanel, pcmanfm."},
    {"desktop/shell_start_command", "", "none",
     "The command that starts the shell again, run by /bin/sh -c, which the client waits for: it must end "
     "with \"&\". For LXDE: lxpanel & pcmanfm --desktop &"},
    {"desktop/visitor_account", "", "none: the shell above, under the client's account",
     "The account the visitor's desktop runs under, apart from the client's, so that it reads nothing of "
     "the client's folder. Set: the commands below run instead of stopping the shell's processes and "
     "running shell_start_command. kiolan-kiosk-setup writes this key and the three commands into the "
     "kiosk's own kiolan.ini, each value between double quotes: a command that holds a \";\" or a \",\" "
     "must be quoted so, or it is cut there or read as a list."},
    {"desktop/visitor_start_command", "", "none",
     "Starts the visitor's desktop when a session, a staff session or a workshop begins, on a display of "
     "the visitor's own (a nested X server, Xephyr, that the client starts for the session and ends with "
     "it), named in DISPLAY. Its standard input is one line: the hexadecimal data of that display's "
     "MIT-MAGIC-COOKIE-1; KIOLAN_VISITOR_TASKS_MAX and KIOLAN_VISITOR_MEMORY_MAX hold visitor_tasks_max "
     "and visitor_memory_max. It must return once the desktop is started, without a trailing \"&\": "
     "kiolan-visitor-desktop starts the desktop detached and returns at once."},
    {"desktop/visitor_stop_command", "", "none",
     "Ends every process of the visitor's account; run every second while the visitor login is up, and at "
     "the end of each session. Exit status 0 only when no process of the account is left."},
    {"desktop/reset_visitor_home_command", "", "none: nothing is reset",
     "Run at the end of each session, staff session and workshop, once its charge is in the journal and "
     "after the stop: ends the account's processes, then puts its home back exactly as the template is and "
     "clears what it left elsewhere. The login comes back only once it exits 0."},
    {"desktop/visitor_tasks_max", "512", "",
     "The most processes and threads the visitor's programs may have at once (16 to 4194304), given to "
     "the start command: a fork bomb stops there and the kiosk's own programs still run."},
    {"desktop/visitor_memory_max", "auto", "",
     "The memory the visitor's programs may use, given to the start command: \"auto\" (the machine's memory "
     "less what the kiosk keeps for itself, the larger of 768 MiB and an eighth of it), a size with K, M, G "
     "or T for powers of 1024 (64M at least) or a share of the machine's memory from 1% to 100%. Over it, "
     "the kernel ends the visitor's programs, all together. A value refused is said on the standard error "
     "and the default used."},
    {"desktop/command_timeout", "30", "",
     "Seconds any command the client runs (the desktop's, the visitor's helpers, the power buttons') may "
     "take (1 to 3600): past it, its process group is sent SIGTERM, then SIGKILL, and it counts as failed. "
     "While the stop or the reset fails, no visitor login is shown (\"Poste momentanément indisponible\") "
     "and both are tried again."},
    {"power/power_off_command", "systemctl poweroff", "",
     "The command of the login screen's \"Arrêter l'ordinateur\", run by /bin/sh as the client's account. "
     "A command that contains a comma or a \";\" is written between double quotes (a \";\" outside them is "
     "refused, and the default used). An empty command closes the client without running anything."},
    {"power/reboot_command", "systemctl reboot", "",
     "The command of \"Redémarrer l'ordinateur\", written and run as the one above."},
    {"power/log_off_command", "loginctl terminate-session ${XDG_SESSION_ID:-self}", "",
     "The command of \"Fermer la session\", written and run as the one above."},
};

// Comes first in the example file. Every line starts with ';', so an INI reader takes the whole
// heading as comment.
constexpr const char *example_heading =
    "; kiolan.ini: the local settings of one workstation.\n"
    ";\n"
    "; kiolan reads this file from its working folder (beside its two configuration\n"
    "; files; for a kiosk set up by kiolan-kiosk-setup, /var/lib/kiolan/poste).\n"
    "; Every key is optional: an absent key, or a value that is refused, takes the\n"
    "; default shown here. No secret belongs in this file. Remove the \";\" before a\n"
    "; key to set it.\n";

// The width counts the "; " prefix that comment_lines puts before the first word of each line.
constexpr qsizetype comment_width = 78;

// The text as comment lines of at most comment_width characters, where its words allow.
QString comment_lines(const QString &text) {
    // lines gathers the finished lines, each with its '\n'; line is the one being filled.
    QString lines, line;
    // Splitting on spaces and skipping empty parts turns runs of spaces into one. Only spaces are
    // split on, so a newline inside a description would stay inside a word.
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        // Closes the line only when the next word and its space would pass the width. For example,
        // a 70-character line and an 8-character word give 70 + 1 + 8 = 79 > 78, so the word
        // starts a new line. A line that is still empty takes any word, so a word longer than the
        // width stands alone on an over-long line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > comment_width) {
            lines += line + '\n';
            line.clear();
        }
        // The first word of a line gets the "; " prefix, which counts toward the width; every
        // later word gets one space before it.
        line += line.isEmpty() ? "; " + word : ' ' + word;
    }
    // Adds the line still being filled. Empty or all-space text gives an empty result rather than
    // a bare "; " line.
    return line.isEmpty() ? lines : lines + line + '\n';
}

} // namespace

// The span points into the constexpr array, which has static storage, so it stays valid for the
// life of the program.
std::span<const LocalSettingDescription> local_setting_descriptions() {
    return descriptions;
}

// Builds the example kiolan.ini: the heading, then for each entry its section heading when the
// section changes, its description as comments, an optional default note, and the key itself
// commented out.
QString example_local_settings() {
    QString text = example_heading;
    // section starts empty, so the first entry always writes a heading. Each heading gets a blank
    // line before it.
    QString section;
    for (const LocalSettingDescription &d : descriptions) {
        const QString key = QString::fromUtf8(d.key);
        // The part before the first '/'. For example, "database/port" gives "database".
        const QString key_section = key.section('/', 0, 0);
        if (key_section != section) {
            section = key_section;
            text += "\n[" + section + "]\n";
        }
        // Writes the description before its key, so the file reads as a comment above each key.
        text += comment_lines(QString::fromUtf8(d.description));
        // Adds a note only when the default is empty but the entry says what stands in its place.
        // For example, database/port gets "; Default: the client library's: 3306, or
        // MYSQL_TCP_PORT from the environment.", wrapped to the width. A non-empty default needs
        // no note, because it already follows the '='.
        if (!*d.default_value && *d.without_value)
            text += comment_lines(QString("Default: %1.").arg(QString::fromUtf8(d.without_value)));
        // The key is written without its section, since it sits under that section's heading, and
        // behind ';' so it has no effect until the ';' is removed. For example, "database/tls"
        // gives ";tls=off", and "database/port" gives ";port=".
        text += ';' + key.section('/', 1) + '=' + QString::fromUtf8(d.default_value) + '\n';
    }
    return text;
}

// Builds a Markdown table with one row per entry, in the table's order. The key and any default
// are set in code spans.
QString local_settings_table() {
    QString table = "| key | default | meaning |\n|---|---|---|\n";
    for (const LocalSettingDescription &d : descriptions) {
        const QString default_value = *d.default_value   ? '`' + QString::fromUtf8(d.default_value) + '`'
                                      : *d.without_value ? '(' + QString::fromUtf8(d.without_value) + ')'
                                                         : QString("(none)");
        // A description's <...> would read as HTML.
        const QString meaning = QString::fromUtf8(d.description).replace('<', "&lt;").replace('>', "&gt;");
        // d.key goes in raw as the first argument. The other two are the built default text and
        // the escaped meaning.
        table += QString("| `%1` | %2 | %3 |\n").arg(d.key, default_value, meaning);
    }
    return table;
}

} // namespace platform
