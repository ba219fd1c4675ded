#pragma once

#include "client/database/Database.h"

#include <QString>
#include <QVariant>

#include <mysql.h>

#include <memory>

// The private MariaDB server that scripts/test.sh starts. Each test program
// gets a database of its own (kiolan_test_<area>), loaded from db/schema.sql at
// its first use, so that test programs may run side by side.
//
// The tests set up with the server's all-rights account (KIOLAN_TEST_DB_USER);
// the client is given the workstation's account (KIOLAN_TEST_DB_STATION_USER),
// which holds only the rights of db/workstation-grants.sql on this database.
// The connection mode the whole suite runs in: KIOLAN_TEST_DB_CONNECTION=per_work
// opens a connection for each piece of work, kept keeps one; unset, the client's default.
bool suite_keeps_connection();
// The further servers of the test database: none, or a test cluster's other
// nodes (KIOLAN_TEST_DB_FURTHER_HOSTS, host:port separated by commas).
std::vector<platform::DatabaseHost> test_further_hosts();
// The client's database settings, in the suite's connection mode, with the further servers.
DatabaseSettings test_database_settings();

class TestDatabase {
public:
    static TestDatabase &instance();

    QString name() const { return name_; }
    QString host() const { return host_; }
    // The account the client's configuration names.
    QString user() const { return user_; }
    QString password() const { return password_; }
    // The authority of the server's TLS certificate (a PEM file), empty when unknown.
    QString tls_ca() const { return tls_ca_; }

    // Empties every table; a test writes the few rows it needs.
    void clear_tables();
    // Runs one statement (UTF-8 text, converted by the server), failing the test on error.
    void exec(const QString &sql);
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant value(const QString &sql);
    int count(const QString &sql) { return value(sql).toInt(); }

private:
    TestDatabase();
    // Runs the statements of a file of the source tree.
    void run_file(const QString &relative_path);

    struct Closer {
        void operator()(MYSQL *m) const { mysql_close(m); }
    };
    std::unique_ptr<MYSQL, Closer> handle_;
    QString name_, host_, user_, password_, tls_ca_;
};
