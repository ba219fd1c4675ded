/*
 * Builds the test program's own database from environment variables that the test script sets. The
 * constructor connects with the all-rights account, drops and recreates a database for the area,
 * then loads the schema and the workstation grants. It keeps that one connection for later
 * statements. The free functions turn the connection-mode and further-host variables into the
 * client's DatabaseSettings, and they throw std::runtime_error on values they cannot read. exec,
 * value and clear_tables all go through the single handle, so they act on the database that the
 * constructor selected with USE.
 */
#include "tests/support/TestDatabase.h"

#include "tests/support/TestStatements.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An unset variable and one set to the empty string both give fallback.
QString env(const char *name, const char *fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString(fallback) : QString::fromUtf8(value);
}

// A file that cannot be opened, the empty path included, reads as the empty string, so a missing
// password file gives an empty password rather than an error.
QString file_text(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Throws instead of using a gtest assertion, so it can end the constructor and functions that
// return values; gtest reports the uncaught exception as a failure of the running test.
[[noreturn]] void fail(const QString &what) {
    throw std::runtime_error(what.toStdString());
}

} // namespace

// "kept" gives true and "per_work" gives false; unset gives DatabaseSettings' own default; any
// other word fails.
bool suite_keeps_connection() {
    const QString mode = env("KIOLAN_TEST_DB_CONNECTION", "");
    if (mode.isEmpty())
        return DatabaseSettings{}.keep_connection;
    if (mode != "kept" && mode != "per_work")
        fail("KIOLAN_TEST_DB_CONNECTION is " + mode + "; kept or per_work is expected");
    return mode == "kept";
}

// The text goes to parse_database_hosts as it stands; when that yields no value, the whole list is
// reported as malformed.
std::vector<platform::DatabaseHost> test_further_hosts() {
    const QString list = env("KIOLAN_TEST_DB_FURTHER_HOSTS", "");
    const auto hosts = platform::parse_database_hosts(list);
    if (!hosts)
        fail("KIOLAN_TEST_DB_FURTHER_HOSTS is " + list +
             ", which is not host or host:port separated by commas");
    return *hosts;
}

// Either helper may throw, so a bad variable fails here before any client is made.
DatabaseSettings test_database_settings() {
    DatabaseSettings settings;
    settings.keep_connection = suite_keeps_connection();
    settings.further_hosts = test_further_hosts();
    return settings;
}

// A function-local static is made at the first call, once per test program, so the drop and reload
// happen only at first use; if the constructor throws, the next call tries again.
TestDatabase &TestDatabase::instance() {
    static TestDatabase database;
    return database;
}

// With KIOLAN_TEST_AREA unset, the name is "kiolan_test_misc".
TestDatabase::TestDatabase()
    : name_("kiolan_test_" + env("KIOLAN_TEST_AREA", "misc")), host_(env("KIOLAN_TEST_DB_HOST", "127.0.0.1")),
      tls_ca_(env("KIOLAN_TEST_DB_TLS_CA", "")) {
    const QString admin_user = env("KIOLAN_TEST_DB_USER", "");
    const QString admin_password = file_text(env("KIOLAN_TEST_DB_PASSWORD_FILE", ""));
    // Port 0 goes to mysql_real_connect, so the client library takes its default port, which it
    // reads from MYSQL_TCP_PORT; without that variable the server cannot be found.
    if (admin_user.isEmpty() || qgetenv("MYSQL_TCP_PORT").isEmpty())
        fail("no test database: run the tests through scripts/test.sh, which starts the private server");
    handle_.reset(mysql_init(nullptr));
    mysql_options(handle_.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // CLIENT_MULTI_STATEMENTS lets run_file send a whole SQL file as one query.
    if (!mysql_real_connect(handle_.get(), host_.toUtf8(), admin_user.toUtf8(), admin_password.toUtf8(),
                            nullptr, 0, nullptr, CLIENT_MULTI_STATEMENTS))
        fail(QString("cannot reach the test server: %1").arg(mysql_error(handle_.get())));
    // Dropping first removes whatever an earlier run of the same area left behind.
    exec(QString("DROP DATABASE IF EXISTS `%1`").arg(name_));
    // The tables default to latin1, while the connection speaks utf8mb4, so the server converts
    // text both ways.
    exec(QString("CREATE DATABASE `%1` CHARACTER SET latin1").arg(name_));
    exec(QString("USE `%1`").arg(name_));
    run_file("db/schema.sql");

    user_ = env("KIOLAN_TEST_DB_STATION_USER", "");
    if (user_.isEmpty())
        fail("no workstation account on the test server: start it again with scripts/db-server.sh");
    password_ = file_text(env("KIOLAN_TEST_DB_STATION_PASSWORD_FILE", ""));
    // The grants come last because they name tables that the schema has just made.
    run_file("db/workstation-grants.sql");
}

// The file is sent as one multi-statement query; each statement's result is stored and freed so
// that the next can be read, and the loop goes on while mysql_next_result returns 0.
void TestDatabase::run_file(const QString &relative_path) {
    QFile file(QString(KIOLAN_SOURCE_DIR) + "/" + relative_path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + relative_path);
    const QByteArray sql = file.readAll();
    if (mysql_real_query(handle_.get(), sql.constData(), sql.size()) != 0)
        fail(QString("%1: %2").arg(relative_path, mysql_error(handle_.get())));
    do {
        if (MYSQL_RES *result = mysql_store_result(handle_.get()))
            mysql_free_result(result);
        // mysql_store_result gives null both for a statement without rows and on an error, so the
        // error number tells them apart.
        if (mysql_errno(handle_.get()))
            fail(QString("%1: %2").arg(relative_path, mysql_error(handle_.get())));
    } while (mysql_next_result(handle_.get()) == 0);
}

// Foreign-key checks are turned off so the tables can be truncated in any order; they stay off on
// this connection afterwards.
void TestDatabase::clear_tables() {
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> tables(nullptr, mysql_free_result);
    exec("SET FOREIGN_KEY_CHECKS=0");
    const QByteArray list = "SHOW TABLES";
    if (mysql_real_query(handle_.get(), list.constData(), list.size()) != 0)
        fail(mysql_error(handle_.get()));
    // tables owns the SHOW TABLES result and frees it when the function returns.
    tables.reset(mysql_store_result(handle_.get()));
    QStringList names;
    while (MYSQL_ROW row = mysql_fetch_row(tables.get()))
        names << QString::fromUtf8(row[0]);
    for (const QString &table : names)
        exec(QString("TRUNCATE TABLE `%1`").arg(table));
}

// A refused statement is a non-fatal gtest failure here, unlike the exceptions thrown during
// setup.
void TestDatabase::exec(const QString &sql) {
    run_test_statement(handle_.get(), sql.toUtf8());
}

// count() turns this text into an int, for example "3" into 3; no row gives an invalid QVariant,
// which becomes 0.
QVariant TestDatabase::value(const QString &sql) {
    return first_row_value(handle_.get(), sql.toUtf8());
}
