#pragma once

#include "client/database/RowAnswer.h"
#include "client/database/SqlRow.h"
#include "client/database/StatementTemplate.h"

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
struct LocalSettings;
}

// How the client library reaches the database server: how long it may wait,
// in seconds, and whether the connection must be encrypted.
struct DatabaseSettings {
    int connect = 5;
    int read = 10;
    int write = 10;
    // When true, no connection without TLS, and the server's certificate must
    // verify against tls_ca (a PEM file), or the system's authorities when empty.
    bool tls_required = false;
    QString tls_ca;
};

// The database settings of the workstation's local settings.
DatabaseSettings database_settings(const platform::LocalSettings &settings);

// One argument of a statement: a number formatted in as it is, a text escaped
// by the client library before it is formatted in, or one character.
using SqlArg = std::variant<std::int64_t, QString, char>;

// The access object to the shared database: the connection, the formatting and
// escaping of statements, and the ways of running them. A connection is opened
// for a piece of work through ScopedConnection and closed at its end; the
// database settings are read again from the configuration file at each opening.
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
        return format(tmpl.text(), {to_arg(args)...}) ? first_row_of_statement() : RowAnswer::failure();
    }
    // Every row of the answer, in order, given to each; false when the statement
    // failed. each may run further statements on the same connection.
    template <typename... A>
    bool all_rows(const std::function<void(const SqlRow &)> &each,
                  StatementTemplate<std::type_identity_t<A>...> tmpl, const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) && all_rows_of_statement(each);
    }
    // The number of rows of the answer; nothing when the statement failed.
    template <typename... A>
    std::optional<int> row_count(StatementTemplate<std::type_identity_t<A>...> tmpl, const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) ? row_count_of_statement() : std::nullopt;
    }
    // The row at the 0-based index: a row, no row (beyond the last one), or failed.
    template <typename... A>
    RowAnswer indexed_row(int index, StatementTemplate<std::type_identity_t<A>...> tmpl, const A &...args) {
        return format(tmpl.text(), {to_arg(args)...}) ? indexed_row_of_statement(index)
                                                      : RowAnswer::failure();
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
    bool is_connected() const { return connected_; }

private:
    friend class ScopedConnection;

    // true when connected. A missing or empty configuration file gives false
    // without any connection attempt.
    bool open();
    void close();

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
    RowAnswer first_row_of_statement();
    bool all_rows_of_statement(const std::function<void(const SqlRow &)> &each);
    std::optional<int> row_count_of_statement();
    RowAnswer indexed_row_of_statement(int index);
    std::int32_t last_insert_id();

    struct HandleCloser {
        void operator()(MYSQL *handle) const { mysql_close(handle); }
    };

    // Asks for TLS with a verified server certificate when the settings require it.
    void set_tls_options();

    DatabaseSettings settings_;
    std::unique_ptr<MYSQL, HandleCloser> handle_;
    bool connected_ = false;
    bool last_ok_ = false;
    std::string sql_text_;
    QString failure_;
};

// A connection to the shared database for the length of a scope: opened when
// it is made (closing any connection the Database still had), closed when it
// ends, whatever way the scope is left.
class ScopedConnection {
public:
    explicit ScopedConnection(Database &db) : db_(db), connected_(db.open()) {}
    ~ScopedConnection() { db_.close(); }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    bool connected() const { return connected_; }

private:
    Database &db_;
    bool connected_;
};

// Whether a connection can be opened now (it is closed again at once).
bool database_answers(Database &db);
