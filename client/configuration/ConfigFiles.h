#pragma once

#include <QString>

#include <optional>

namespace platform {
class Network;
}

// The two configuration files of the client's working folder: the database
// settings and the MAC address the workstation is bound by. Both are created
// readable and writable by their owner only, and replaced whole or not at all:
// a write that fails (a full disk, a folder that cannot be written) leaves the
// file that was there as it was, so a working configuration is never lost.
//
// Refusals: a value that would not read back the same (a character outside
// printable ASCII, or more characters than its limit below) is never stored.
// write_db_config then writes nothing, leaves an existing file as it was and
// returns 0, the same answer as for a file it cannot create; a caller that wants
// to say which value is wrong checks them with is_storable_value first.
// write_mac_config then leaves the MAC file empty, which asks for set-up at the
// next start, as the offline placeholder does.
namespace config_files {

constexpr const char *db_file_name = "Configuration_Base_de_donnee.init";
constexpr const char *mac_file_name = "Configuration_Poste_MAC.init";

// A value takes four digits a character in a line read 499 characters at a
// time; the user name and password are held to the client's fields for them.
constexpr qsizetype max_db_name_length = 124;
constexpr qsizetype max_db_host_length = 124;
constexpr qsizetype max_db_user_length = 69;
constexpr qsizetype max_db_password_length = 71;
constexpr qsizetype max_mac_text_length = 124;

// What the offline set-up screen shows in place of the adapter list; stored as
// an empty MAC file whatever its letter case.
QString no_database_placeholder();

// Printable ASCII (codes 32 to 126) and at most max_length characters.
bool is_storable_value(const QString &value, qsizetype max_length);

} // namespace config_files

// The four lines of the database configuration file.
struct DbConfig {
    QString db_name;
    QString db_host;
    QString db_user;
    QString db_password;
    bool operator==(const DbConfig &) const = default;
};

// Nothing when the file is missing, cannot be rewritten or is empty; values
// not found in it are empty.
std::optional<DbConfig> read_db_config();
// false when a value is refused or the file cannot be written.
bool write_db_config(const DbConfig &config);

// The stored MAC text and whether it names one of this machine's adapters.
struct StoredMac {
    enum class Adapter {
        this_machine,  // one of the adapters has it
        other_machine, // none of them has it: the workstation needs set-up
        unknown,       // the machine lists no adapter to compare with
    };
    QString adresse_mac;
    Adapter adapter = Adapter::unknown;
    bool operator==(const StoredMac &) const = default;
};

// Nothing when the file is missing, cannot be rewritten or is empty: the
// workstation needs set-up.
std::optional<StoredMac> read_mac_config(const platform::Network &network);
void write_mac_config(const QString &adresse_mac);
