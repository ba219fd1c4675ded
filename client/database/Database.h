#pragma once

#include "client/configuration/ConfigFiles.h"
#include "client/database/RowAnswer.h"
#include "client/database/SqlRow.h"
#include "client/database/StatementTemplate.h"
#include "platform/DatabaseHost.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <mysql.h>

namespace platform {
struct LocalSettings;
}

// How the client library reaches the database server: how long it may wait,
// in seconds, and whether the connection must be encrypted.
struct DatabaseSettings {
    int connect = 5;
    int read = 10;
    int write = 10;
    // The configuration file's host's TCP port; 0: the client library's default.
    int port = 0;
    // When true, no connection without TLS, and the server's certificate must
    // verify against tls_ca (a PEM file), or the system's authorities when empty.
    bool tls_required = false;
    QString tls_ca;
    // When true, the connection is kept from one piece of work to the next;
    // when false, each piece opens its own and closes it at its end.
    bool keep_connection = true;
    // Further servers of the same database (a Galera cluster's other nodes),
    // tried in turn after the configuration file's host when a connection
    // fails or a server answers that it is not ready.
    std::vector<platform::DatabaseHost> further_hosts;
    // When true, the turn starts at the server that spread_key picks (the
    // workstation's host name), so that the workstations spread over them.
    bool spread_hosts = false;
    QString spread_key;
    // With spread_hosts, how often a connection served elsewhere tries the
    // workstation's own server again, so that the workstations spread over
    // the servers again once it is back.
    std::chrono::seconds own_host_retry{60};
};

// The database settings of the workstation's local settings.
DatabaseSettings database_settings(const platform::LocalSettings &settings);

// The servers a connection tries, in turn: the configuration file's host, then
// the further hosts, or, with spread_hosts, the same list begun at the one
// spread_key picks and wrapped round. The same key always picks the same one.
std::vector<platform::DatabaseHost> hosts_in_turn(const QString &config_host,
                                                  const DatabaseSettings &settings);

// One argument of a statement: a number formatted in as it is, a text escaped
// by the client library before it is formatted in, or one character.
using SqlArg = std::variant<std::int64_t, QString, char>;

// The access object to the shared database: the connection, the formatting and
// escaping of statements, and the ways of running them. A piece of work runs
// within a ScopedConnection. With keep_connection the connection outlives the
// piece and serves the next one, unless a statement of the piece failed or the
// piece ended by an exception (then it is closed, and the next piece opens a
// new one), the configuration file names another database, or it lay unused
// longer than idle_ping and does not answer a ping. Without it, each piece
// opens a connection and closes it at its end. The configuration file is read
// again at the start of every piece, so a rewritten one serves the next piece.
//
// With further hosts, a connection tries the servers of hosts_in_turn until
// one accepts it and is ready (a Galera node is ready when it is Synced and
// says wsrep_ready ON: a donor, a joiner or a node outside the primary
// component is not; a server without Galera is ready), starting at the one
// that served the last connection, so that a dead server costs one attempt,
// not one a piece of work; after a server that failed (its connection lost,
// or a statement refused because the node cannot take it), the turn starts at
// the one after it. With spread_hosts, a connection served elsewhere tries the
// workstation's own server again every own_host_retry. A statement refused by
// a node that cannot take it is run once again on the next server, when it
// was not part of a transaction. A statement refused as a deadlock's victim (which
// is also how a Galera cluster refuses a write that conflicts with another
// node's) was rolled back whole, and is run once again when it was not part
// of a transaction.
//
// Statement templates are printf-style (%d, %u, %lu, %s, %c, %%) and checked
// against their arguments when the program is compiled. Every %s and %c
// argument is escaped by construction, so no caller can forget it. A formatted
// statement longer than sql_text_capacity is not run and counts as failed.
//
// One Database is used by one thread at a time.
class Database {
public:
    static constexpr std::size_t sql_text_capacity = 3000;
    // A kept connection unused for longer is pinged before it serves again, so
    // that one dropped meanwhile (a server's restart or idle time-out) costs
    // no failed piece of work.
    static constexpr std::chrono::seconds idle_ping{10};

    explicit Database(DatabaseSettings settings = {});
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Write: true when the statement ran.
    template <typename... A>
    bool write(StatementTemplate<std::type_identity_t<A>...> tmpl, const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) && run_write();
    }
    // First row of the answer: a row, no row, or failed.
    template <typename... A>
    RowAnswer first_row(StatementTemplate<std::type_identity_t<A>...> tmpl, const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) ? first_row_of_statement()
                                                      : RowAnswer::failure(last_error());
    }
    // Every row of the answer, in order, given to each; false when the statement
    // failed. each may run further statements on the same connection.
    template <typename... A>
    bool all_rows(const std::function<void(const SqlRow &)> &each,
                  StatementTemplate<std::type_identity_t<A>...> tmpl, const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) && all_rows_of_statement(each);
    }
    // The id the database gave the new row; nothing when the statement failed.
    // An id above 2147483647 raises ConversionError.
    template <typename... A>
    std::optional<std::int32_t> insert_with_id(StatementTemplate<std::type_identity_t<A>...> tmpl,
                                               const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) && run_write() ? std::optional(last_insert_id())
                                                                     : std::nullopt;
    }

    // The last statement formatted (empty when it did not fit).
    const std::string &sql_text() const { return sql_text_; }
    // The reason of the last failure, decoded from the server's Windows-1252.
    QString last_error() const;
    // Whether a piece of work runs with a connection now.
    bool is_connected() const { return connected_; }
    // Whether the current or last piece of work had no connection or a failed statement.
    bool work_failed() const { return failed_in_work_; }
    // The server of the last connection opened; nothing before the first.
    const std::optional<platform::DatabaseHost> &serving_host() const { return serving_host_; }
    // Whether the last write failed in a way that leaves its outcome unknown:
    // the connection was lost after the statement was sent, or the server
    // could not say whether it committed (a Galera cluster's 1180). The
    // statement was then ended on the server from a new connection, when one
    // could be made, so that what is read afterwards is final; that new
    // connection serves the rest of the piece of work.
    bool write_outcome_unknown() const { return write_outcome_unknown_; }
    // Makes the reads of the current piece of work see every write the cluster
    // committed before them, on whichever node it ran: on a Galera node, checks
    // that the node is Synced and ready and sets wsrep_sync_wait (causal reads)
    // on the connection, and on any connection the piece opens again (after a
    // lost statement). false, and the piece failed, when there is no
    // connection, the node is not Synced or the setting was refused. A server
    // without a Galera provider needs nothing: true.
    bool read_causally();

private:
    friend class ScopedConnection;

    // The start of a piece of work: true when connected. A missing or empty
    // configuration file gives false without any connection attempt.
    bool begin_work();
    // The end of a piece: the connection is kept for the next or closed.
    void end_work(bool left_by_exception);
    // Whether the kept connection may serve a piece for this configuration.
    bool kept_connection_serves(const DbConfig &config);
    bool open(const DbConfig &config);
    // Connects to one server and checks that it is ready when there are others.
    bool open_on(const DbConfig &config, const platform::DatabaseHost &host, bool check_ready);
    // Whether the server is ready for statements: false for a Galera node
    // that is not Synced or says wsrep_ready OFF.
    bool node_ready();
    // Sets causal reads on the connection of a Galera node that is ready.
    bool apply_causal_reads();
    void close();
    // The first server of a new connection's turn.
    std::vector<platform::DatabaseHost>::iterator turn_start(std::vector<platform::DatabaseHost> &hosts,
                                                             const platform::DatabaseHost &own);
    // A kept connection served by another server than the workstation's own,
    // with spread_hosts, when it is time to try its own again.
    bool own_host_due(const DbConfig &config) const;
    // Ends, from a new connection to the same server, the statement whose
    // answer the connection of that thread lost, and waits until it is gone.
    void end_lost_statement(unsigned long thread_id);
    // Ends that thread's statement and waits, as long as a read may, until it is gone.
    void wait_until_connection_gone(unsigned long thread_id);
    // Runs the statement once more on the next server in turn, after a node
    // refused it.
    bool run_on_next_host();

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
    bool query();
    // Whether a transaction of several statements is open on the connection.
    bool in_transaction();
    // Remembers a failed statement for the end of the piece of work.
    void note_outcome();
    bool run_write();
    RowAnswer first_row_of_statement();
    bool all_rows_of_statement(const std::function<void(const SqlRow &)> &each);
    std::int32_t last_insert_id();

    struct HandleCloser {
        void operator()(MYSQL *handle) const { mysql_close(handle); }
    };

    // Asks for TLS with a verified server certificate when the settings require it.
    void set_tls_options();

    DatabaseSettings settings_;
    std::unique_ptr<MYSQL, HandleCloser> handle_;
    bool connected_ = false;
    int depth_ = 0;               // pieces of work open on a kept connection
    bool failed_in_work_ = false; // a statement of the current piece failed
    std::optional<DbConfig> open_config_;
    std::optional<platform::DatabaseHost> serving_host_; // the server of the last connection
    std::optional<platform::DatabaseHost> failed_host_;  // the next turn starts after it
    std::chrono::steady_clock::time_point own_host_tried_;
    unsigned long sent_thread_id_ = 0; // the connection's thread of the last statement sent
    bool write_outcome_unknown_ = false;
    int scopes_ = 0;            // ScopedConnections alive, in either mode
    bool causal_reads_ = false; // asked for by the current piece of work
    bool galera_ = false;       // the last server checked runs a Galera provider
    std::chrono::steady_clock::time_point last_used_;
    bool last_ok_ = false;
    std::string sql_text_;
    QString failure_;
};

// A piece of work on the shared database for the length of a scope: it has a
// connection from when it is made until it ends, whatever way the scope is
// left. Without keep_connection, a connection is opened when it is made
// (closing any the Database still had) and closed when it ends; with it, a
// scope made within another shares the outer one's connection.
class ScopedConnection {
public:
    explicit ScopedConnection(Database &db)
        : db_(db), exceptions_(std::uncaught_exceptions()), connected_(db.begin_work()) {}
    ~ScopedConnection() { db_.end_work(std::uncaught_exceptions() > exceptions_); }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    bool connected() const { return connected_; }

private:
    Database &db_;
    int exceptions_;
    bool connected_;
};

// Whether the database answers now: a connection is opened (closed again at
// once without keep_connection), or the kept one serves.
bool database_answers(Database &db);
