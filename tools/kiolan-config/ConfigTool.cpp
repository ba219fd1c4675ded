/*
 * Implements the kiolan-config command line. Arguments are parsed into `Options`, checked for a
 * known command with exactly its own flags and operands, then dispatched to a writer or reader of
 * the working folder's configuration files. Every failure is thrown as a `ToolError` and caught in
 * `run_config_tool`, which prints it and returns its exit status. Commands that touch files first
 * change the process's current folder to `--dir`, so the `config_files` functions work relative to
 * it.
 */
#include "tools/kiolan-config/ConfigTool.h"

#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "platform/Network.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

using namespace config_files;

namespace {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Printed for --help; the exit statuses it lists are `exit_failed`, `exit_usage` and 0.
const char *const usage_text =
    "Usage:\n"
    "  kiolan-config [--dir D] db --name N --host H --user U --password-file F\n"
    "  kiolan-config [--dir D] mac AA-BB-CC-DD-EE-FF\n"
    "  kiolan-config [--dir D] show\n"
    "  kiolan-config adapters\n"
    "\n"
    "Writes or shows the configuration files of a kiolan working folder.\n"
    "  --dir D            the client's working folder (default: the current folder)\n"
    "  --password-file F  file holding the database password, - for standard input;\n"
    "                     one line end at its end is not part of the password\n"
    "  mac                also accepts aa:bb:cc:dd:ee:ff and stores it as AA-BB-CC-DD-EE-FF\n"
    "  show               never prints the password, only whether one is stored\n"
    "  adapters           lists the MAC addresses of this machine's adapters, first one first\n"
    "\n"
    "The files are created readable and writable by their owner only: run kiolan-config\n"
    "as the account that runs the client.\n"
    "\n"
    "Exit status: 0 done, 1 the command could not be carried out, 2 the command line is wrong.\n";

// Ends the command with its exit status and message.
struct ToolError {
    int exit_code;
    QString message;
};

// Optional fields keep an option that was not given apart from one given as an empty string.
struct Options {
    QString command;
    QStringList operands;
    std::optional<QString> dir, name, host, user, password_file;
};

std::optional<QString> value_of(const QCommandLineParser &parser, const QCommandLineOption &option) {
    return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
}

// `QCommandLineParser` skips the first argument as the program name. An unknown option throws a
// usage error. The first positional argument becomes the command and the rest stay operands.
Options parse(const QStringList &arguments, bool &help) {
    QCommandLineParser parser;
    const QCommandLineOption help_option(QStringList{"h", "help"});
    const QCommandLineOption dir("dir", "", "D"), name("name", "", "N"), host("host", "", "H"),
        user("user", "", "U"), password_file("password-file", "", "F");
    parser.addOptions({help_option, dir, name, host, user, password_file});
    if (!parser.parse(arguments))
        throw ToolError{exit_usage, parser.errorText()};
    help = parser.isSet(help_option);
    Options options{{},
                    parser.positionalArguments(),
                    value_of(parser, dir),
                    value_of(parser, name),
                    value_of(parser, host),
                    value_of(parser, user),
                    value_of(parser, password_file)};
    if (!options.operands.isEmpty())
        options.command = options.operands.takeFirst();
    return options;
}

// Each database flag is required with db and refused with any other command. The first offending
// flag in the table order is reported.
void check_db_options(const Options &options) {
    const std::pair<const char *, const std::optional<QString> *> db_options[] = {
        {"--name", &options.name},
        {"--host", &options.host},
        {"--user", &options.user},
        {"--password-file", &options.password_file}};
    for (const auto &[flag, value] : db_options) {
        if (options.command == "db" && !value->has_value())
            throw ToolError{exit_usage, QString("the db command needs %1").arg(flag)};
        if (options.command != "db" && value->has_value())
            throw ToolError{exit_usage, QString("%1 belongs to the db command only").arg(flag)};
    }
}

// Order of checks: command present, command known, db flags, then operand count. For example, "mac
// A B" reports "unexpected argument 'B'".
void check_command_line(const Options &options) {
    if (options.command.isEmpty())
        throw ToolError{exit_usage, "no command given"};
    if (options.command != "db" && options.command != "mac" && options.command != "show" &&
        options.command != "adapters")
        throw ToolError{exit_usage, QString("unknown command '%1'").arg(options.command)};
    check_db_options(options);
    const qsizetype operands_wanted = options.command == "mac" ? 1 : 0;
    if (options.operands.size() < operands_wanted)
        throw ToolError{exit_usage, "the mac command needs a MAC address"};
    if (options.operands.size() > operands_wanted)
        throw ToolError{exit_usage, QString("unexpected argument '%1'").arg(options.operands.last())};
}

QString canonical_mac(const QString &text) {
    // The backreference `\1` makes all five separators match the first, so mixed forms like
    // "00-1A:2B-..." are refused.
    static const QRegularExpression form("^[0-9A-Fa-f]{2}([-:])[0-9A-Fa-f]{2}(\\1[0-9A-Fa-f]{2}){4}$");
    if (!form.match(text).hasMatch())
        throw ToolError{exit_usage, QString("malformed MAC address '%1': expected six pairs of hexadecimal "
                                            "digits such as 00-1A-2B-3C-4D-5E")
                                        .arg(text)};
    // Example: "00:1a:2b:3c:4d:5e" becomes "00-1A-2B-3C-4D-5E".
    return text.toUpper().replace(':', '-');
}

QString read_password(const QString &path) {
    QFile file(path);
    // "-" reads the password from standard input.
    const bool opened = path == "-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    QByteArray bytes = opened ? file.readAll() : QByteArray();
    // The error is checked after reading, so a read failure partway through is caught too.
    if (!opened || file.error() != QFileDevice::NoError)
        throw ToolError{exit_failed,
                        QString("cannot read the password file %1: %2").arg(path, file.errorString())};
    // Only one line end is removed: "pw\r\n" gives "pw", while "pw\n\n" gives "pw\n".
    if (bytes.endsWith('\n'))
        bytes.chop(bytes.endsWith("\r\n") ? 2 : 1);
    return QString::fromUtf8(bytes);
}

void check_storable(const char *what, const QString &value, qsizetype max_length) {
    if (!is_storable_value(value, max_length))
        throw ToolError{exit_failed,
                        QString("the %1 is refused: only printable ASCII characters (codes 32 to 126) "
                                "and at most %2 of them can be stored")
                            .arg(what)
                            .arg(max_length)};
}

// Without --dir the current folder is kept.
void enter_folder(const std::optional<QString> &dir) {
    if (dir && !QDir::setCurrent(*dir))
        throw ToolError{exit_failed, QString("cannot enter the folder %1").arg(*dir)};
}

QString path_in_folder(const char *file_name) {
    return QDir::current().absoluteFilePath(file_name);
}

void write_db(const Options &options, QTextStream &out) {
    // Read before entering the folder: a relative path is the caller's.
    const QString password = read_password(*options.password_file);
    // Every value is checked before the folder is entered, so a refused value leaves nothing
    // written.
    check_storable("database name", *options.name, max_db_name_length);
    check_storable("database host", *options.host, max_db_host_length);
    check_storable("database user", *options.user, max_db_user_length);
    check_storable("database password", password, max_db_password_length);
    enter_folder(options.dir);
    if (!write_db_config({*options.name, *options.host, *options.user, password}))
        throw ToolError{exit_failed, QString("cannot write %1").arg(path_in_folder(db_file_name))};
    out << "Database settings written to " << path_in_folder(db_file_name) << "\n";
}

void write_mac(const Options &options, QTextStream &out, QTextStream &err) {
    // Validated before entering the folder, so a malformed address fails with a usage error and
    // writes nothing.
    const QString mac = canonical_mac(options.operands.first());
    enter_folder(options.dir);
    write_mac_config(mac);
    // The writer reports nothing: reading back is the check.
    const std::optional<StoredMac> stored = read_mac_config(platform::LinuxNetwork());
    // The file counts as written only if it reads back as the same address.
    if (!stored || stored->adresse_mac != mac)
        throw ToolError{exit_failed, QString("cannot write %1").arg(path_in_folder(mac_file_name))};
    out << "MAC address " << mac << " written to " << path_in_folder(mac_file_name) << "\n";
    // The warning does not change the exit status: the address stays written and the tool returns
    // 0.
    if (stored->adapter == StoredMac::Adapter::other_machine)
        err << "kiolan-config: warning: " << mac << " is not an adapter of this machine\n";
}

// Said after a stored MAC address; nothing when the machine lists no adapter.
const char *adapter_note(StoredMac::Adapter adapter) {
    switch (adapter) {
    case StoredMac::Adapter::this_machine:
        return " (an adapter of this machine)";
    case StoredMac::Adapter::other_machine:
        return " (not an adapter of this machine)";
    // `unknown` falls through to the empty note.
    case StoredMac::Adapter::unknown:
        break;
    }
    return "";
}

// Only whether a password is stored is printed, never its value.
void show(const Options &options, QTextStream &out) {
    enter_folder(options.dir);
    out << "Folder: " << QDir::currentPath() << "\n";
    if (const std::optional<DbConfig> config = read_db_config()) {
        out << "Database name: " << config->db_name << "\n"
            << "Database host: " << config->db_host << "\n"
            << "Database user: " << config->db_user << "\n"
            << "Database password: " << (config->db_password.isEmpty() ? "not stored" : "stored") << "\n";
    } else {
        out << "Database settings: not stored\n";
    }
    const std::optional<StoredMac> stored = read_mac_config(platform::LinuxNetwork());
    // A file read back with an empty address counts as not stored.
    if (!stored || stored->adresse_mac.isEmpty())
        out << "MAC address: not stored\n";
    else
        out << "MAC address: " << stored->adresse_mac << adapter_note(stored->adapter) << "\n";
}

void list_adapters(QTextStream &out) {
    for (const QString &mac : adapter_mac_texts(platform::LinuxNetwork()))
        out << mac << "\n";
}

} // namespace

// Help is answered before the command line is checked, so a parsable command line with -h prints
// the usage whatever else it holds.
int run_config_tool(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    try {
        bool help = false;
        const Options options = parse(arguments, help);
        if (help) {
            out << usage_text;
            return 0;
        }
        check_command_line(options);
        // `show` is the remaining case because `check_command_line` has already rejected anything
        // but the four commands.
        if (options.command == "db")
            write_db(options, out);
        else if (options.command == "mac")
            write_mac(options, out, err);
        else if (options.command == "adapters")
            list_adapters(out);
        else
            show(options, out);
        return 0;
    } catch (const ToolError &error) {
        err << "kiolan-config: " << error.message << "\n";
        // Only command line errors add the pointer to --help.
        if (error.exit_code == exit_usage)
            err << "Try 'kiolan-config --help'.\n";
        return error.exit_code;
    }
}
