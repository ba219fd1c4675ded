#pragma once

#include "client/database/SqlRow.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <mysql.h>

namespace platform {
struct Platform;
}

// The espace's client settings, as tab_config_logiciel holds them.
struct LogicielSettings {
    std::uint32_t config_menu_logiciel = 0;
    std::uint32_t page_inscription_logiciel = 0;
    std::uint32_t page_renseignement_logiciel = 0;
    std::uint32_t bloquage_touche_logiciel = 0;
    std::uint32_t affichage_temps_logiciel = 0;
    std::uint32_t deconnexion_auto_logiciel = 0;
};

// One argument of a statement template: a number formatted in as it is, a text
// escaped by the client library before it is formatted in, or one character.
using SqlArg = std::variant<std::int64_t, QString, char>;

// The database access object: every exchange with the shared database goes
// through it. There is no long-lived connection: each operation calls connect,
// runs its statements through the variants below and calls disconnect.
//
// Statement templates are printf-style (%d, %u, %lu, %s, %c, %%). Every %s and
// %c argument is escaped by construction, so no caller can forget it. A formatted
// statement longer than sql_text_capacity is not run and counts as failed.
class Acces_bdd {
public:
    static constexpr std::size_t sql_text_capacity = 3000;

    explicit Acces_bdd(const platform::Platform &platform);
    ~Acces_bdd();
    Acces_bdd(const Acces_bdd &) = delete;
    Acces_bdd &operator=(const Acces_bdd &) = delete;

    // 0 = connected, 1 = not connected. Re-reads the database configuration file;
    // a missing or empty one gives 1 without any connection attempt.
    int connect();
    void disconnect();

    // Write variant: true when the statement ran.
    template <typename... A> bool write(const char *tmpl, const A &...args) {
        return format(tmpl, {to_arg(args)...}) && run_write();
    }
    // First-row read: the first row, or nothing when no row came back or the statement failed.
    template <typename... A> std::optional<SqlRow> first_row(const char *tmpl, const A &...args) {
        return format(tmpl, {to_arg(args)...}) ? first_row_of_statement() : std::nullopt;
    }
    // All-rows read: calls each for every row in order; false when the statement failed.
    // each may run further statements on the same connection.
    template <typename... A>
    bool all_rows(const std::function<void(const SqlRow &)> &each, const char *tmpl, const A &...args) {
        return format(tmpl, {to_arg(args)...}) && all_rows_of_statement(each);
    }
    // Row count: the number of rows of the answer, 0 when the statement failed.
    template <typename... A> int row_count(const char *tmpl, const A &...args) {
        return format(tmpl, {to_arg(args)...}) ? row_count_of_statement() : 0;
    }
    // Indexed-row read: the row at the 0-based index, nothing beyond the last row.
    template <typename... A>
    std::optional<SqlRow> indexed_row(int index, const char *tmpl, const A &...args) {
        return format(tmpl, {to_arg(args)...}) ? indexed_row_of_statement(index) : std::nullopt;
    }
    // Insert with id: the id the database gave the new row, nothing when the
    // statement failed. An id above 2147483647 raises ConversionError.
    template <typename... A> std::optional<std::int32_t> insert_with_id(const char *tmpl, const A &...args) {
        return format(tmpl, {to_arg(args)...}) && run_write() ? std::optional(last_insert_id())
                                                              : std::nullopt;
    }

    // The last statement formatted (empty when it did not fit).
    const std::string &sql_text() const { return sql_text_; }
    // The client library's text for the last failure.
    QString last_error() const;
    bool is_connected() const { return connected_; }
    // Whether the last statement ran; false also when it could not be formatted or
    // sent. Tells "no row" apart from "failed" for the routines that must.
    bool last_statement_ok() const { return last_ok_; }

    // --- Local configuration files, in the working folder (ConfigFiles.cpp) ---
    // 1 when the file was opened and not empty, 0 otherwise; values not found stay empty.
    int read_db_config(QString &db_name, QString &db_host, QString &db_user, QString &db_password);
    // 1 when the file was written, 0 when it could not be created.
    int write_db_config(const QString &db_name, const QString &db_host, const QString &db_user,
                        const QString &db_password);
    // setup_flag: 1 = the workstation must be set up, 0 = the stored MAC is one of the adapters';
    // left as the caller set it when the machine has no adapter.
    void read_mac_config(QString &adresse_mac, int &setup_flag);
    void write_mac_config(const QString &adresse_mac);

    // --- Network identity (NetworkIdentity.cpp) ---
    // The workstation's adapters with a 6-byte hardware address, loopback excluded,
    // asked afresh from the system at every call; 0 when it cannot list them.
    int count_adapters() const;
    // Writes the MAC text ("00-1A-2B-3C-4D-5E") of the adapter at the 0-based index in
    // the system's order; an index outside the list leaves adresse_mac unchanged.
    void adapter_mac_text(int index, QString &adresse_mac) const;
    // Host name (at most 99 characters) and its first IPv4 address, both emptied first.
    // failure_flag is raised to 1 when either cannot be obtained and never lowered.
    void get_host_identity(QString &adresse_ip, QString &nom_hote, int &failure_flag) const;

    // --- Start-up look-ups (client/shell/StartUpQueries.cpp) ---
    // The workstation's bound row by MAC text; no row raises setup_required.
    void find_workstation(const QString &adresse_mac, std::uint32_t &id_computer,
                          std::uint32_t &configurer_kiolan_computer, std::int32_t &setup_required);
    // usage_computer of the row; no row raises setup_required.
    void read_workstation_usage(std::uint32_t id_computer, std::uint32_t &usage_computer,
                                std::int32_t &setup_required);
    // The espace's settings; the last row wins, no row leaves them as they are.
    void read_logiciel_config(LogicielSettings &settings);
    // The newest open message for every espace, else the espace's own newest open message.
    QString show_space_message(const QString &nom_espace, std::uint32_t &message_present);

    // --- Plan statuses (client/registration/PlanStatuses.cpp) ---
    // Brings status_forfait of every plan in line with its validity period and
    // today's local date, writing only the statuses that change.
    void refresh_plan_statuses();

    // --- Plan catalogue (client/registration/PlanCatalogue.cpp) ---
    // What the registration screen shows of a plan. A plan not found keeps these defaults.
    struct PlanDetails {
        std::int32_t id_forfait = 0;
        QString type_text;
        QString critere;
        QString time_text;
        std::int32_t workshop_count = 0;
        std::int32_t prix_forfait = 0;
    };
    // 1 when plans are activated for the espace, else 0. id_espace gets the
    // espace's id when activated and is left as the caller set it otherwise.
    int check_plans_activated(const QString &nom_espace, std::int32_t &id_espace);
    // Plans linked to the espace that are in force and not of type 2.
    int count_offered_plans(std::int32_t id_espace);
    // Name of the offered plan at the 0-based position, in link order; empty beyond the last.
    QString read_offered_plan_name(int position, std::int32_t id_espace);
    // Details of the plan of that name; when several share it, the last row wins.
    PlanDetails read_plan_details(const QString &nom_forfait);

    // --- Time credit (client/sessions/TimeCredit.cpp) ---
    // The visitor's remaining minutes from the active plan of the espace
    // (never below 0) and unlimited_credit = 1 when the espace uses no plans.
    void compute_credit(std::uint32_t id_user, const QString &nom_espace, std::int32_t &credit_minutes,
                        std::uint32_t &unlimited_credit);

    // --- Workstation records (client/setup/WorkstationRecords.cpp) ---
    // Each look-up sets its status flag as noted; a statement that fails (the
    // database unreachable included) leaves the flag and the outputs as they were.
    // status: 1 = a row was found (usage its value), 0 = no row (usage 0).
    void read_computer_usage(std::uint32_t id_computer, std::uint32_t &usage, std::uint32_t &status);
    // status: 0 = found (the name in nom_computer), 1 = no row (nom_computer unchanged).
    void read_computer_name(std::uint32_t id_computer, QString &nom_computer, std::uint32_t &status);
    // The number of computers not bound to a workstation; 0 when the statement fails.
    std::int32_t count_unconfigured_computers();
    // The name of the unconfigured computer at the 0-based index, in the server's
    // order; empty beyond the last one or when the statement fails.
    QString unconfigured_computer_name(int index);
    // The espace of a computer, through its room; NULL columns read as empty text.
    // status: 0 = found (the name in nom_espace), 1 = a step found no row (nom_espace unchanged).
    void read_computer_espace(const QString &nom_computer, QString &nom_espace, std::uint32_t &status);
    // Writes the MAC file, then binds the computer's row with the settings just
    // stored. 1 = the update ran (whether or not a row has that name), 0 = it
    // failed, 2 = the stored settings do not connect.
    int save_computer_setup(const QString &nom_computer, std::uint32_t usage, const QString &adresse_mac,
                            const QString &adresse_ip, const QString &nom_hote);

    const platform::Platform &platform() const { return platform_; }

private:
    template <typename T> static SqlArg to_arg(const T &value) {
        if constexpr (std::is_same_v<T, char>)
            return SqlArg(value);
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return SqlArg(static_cast<std::int64_t>(value));
        else
            return SqlArg(QString(value));
    }

    bool format(const char *tmpl, std::vector<SqlArg> args);
    // Escapes Windows-1252 bytes as a string literal's content (NULs kept).
    QByteArray escape(const QByteArray &raw) const;
    bool run();
    bool run_write();
    std::optional<SqlRow> first_row_of_statement();
    bool all_rows_of_statement(const std::function<void(const SqlRow &)> &each);
    int row_count_of_statement();
    std::optional<SqlRow> indexed_row_of_statement(int index);
    std::int32_t last_insert_id();

    struct HandleCloser {
        void operator()(MYSQL *handle) const { mysql_close(handle); }
    };

    const platform::Platform &platform_;
    std::unique_ptr<MYSQL, HandleCloser> handle_;
    bool connected_ = false;
    bool last_ok_ = false;
    std::string sql_text_;
    QString failure_;
};
