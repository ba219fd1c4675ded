/*
 * Root's connection to the private test server, opened over its Unix socket with utf8mb4. Each
 * query helper runs one statement through the shared test-statement functions. The waiting helpers
 * poll a query through the local eventually until it holds or three minutes pass. lock_for_reads
 * must be paired with unlock on this same connection, because the table lock belongs to it.
 */
#include "tests/support/ServerAdministrator.h"

#include "tests/support/TestStatements.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// A state another process brings about: asked again every 0.2 s, for 3 minutes at most.
bool eventually(const std::function<bool()> &reached) {
    using namespace std::chrono_literals;
    // At one check per 0.2 s, 3 minutes comes to about 900 checks.
    const auto give_up = std::chrono::steady_clock::now() + 3min;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

} // namespace

ServerAdministrator ServerAdministrator::over_socket() {
    return ServerAdministrator(qEnvironmentVariable("MYSQL_UNIX_PORT"));
}

ServerAdministrator::ServerAdministrator(const QString &socket) : handle_(mysql_init(nullptr)) {
    mysql_options(handle_.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // There is no password and no default database, so root is reached through the socket alone.
    // Any failure throws with the server's own message.
    if (!mysql_real_connect(handle_.get(), "localhost", "root", nullptr, nullptr, 0,
                            socket.toUtf8().constData(), 0))
        throw std::runtime_error("cannot reach the test server's administrator over " + socket.toStdString() +
                                 ": " + mysql_error(handle_.get()));
}

void ServerAdministrator::run(const QString &sql) {
    run_test_statement(handle_.get(), sql.toUtf8());
}

QVariant ServerAdministrator::value(const QString &sql) {
    return first_row_value(handle_.get(), sql.toUtf8());
}

QString ServerAdministrator::status(const char *name) {
    // SHOW GLOBAL STATUS yields rows of name and value, and column 1 picks the value.
    return first_row_value(handle_.get(), QByteArray("SHOW GLOBAL STATUS LIKE '") + name + "'", 1).toString();
}

bool ServerAdministrator::wait_for_status(const char *name, const QString &wanted) {
    return eventually([&] { return status(name) == wanted; });
}

bool ServerAdministrator::wait_until_blocking() {
    return eventually([&] {
        // The join with INNODB_TRX finds which thread holds the blocking transaction, so waits
        // that block on other connections' transactions are not counted.
        return value("SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS w JOIN "
                     "information_schema.INNODB_TRX b "
                     "ON b.trx_id = w.blocking_trx_id WHERE b.trx_mysql_thread_id = CONNECTION_ID()")
                   .toInt() > 0;
    });
}

void ServerAdministrator::lock_for_reads(const QString &database, const char *table) {
    run(QString("FLUSH TABLES `%1`.`%2` WITH READ LOCK").arg(database, table));
}

void ServerAdministrator::unlock() {
    run("UNLOCK TABLES");
}

bool ServerAdministrator::read_lock_holds_a_statement(const QString &database) {
    // A statement on that database waiting in one of these states is held by a lock such as the
    // one lock_for_reads takes.
    return value(QString("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' AND STATE IN "
                         "('Waiting for table metadata lock', 'Waiting for backup lock', "
                         "'Waiting for global read lock')")
                     .arg(database))
               .toInt() > 0;
}

bool ServerAdministrator::wait_until_read_lock_holds_a_statement(const QString &database) {
    return eventually([&] { return read_lock_holds_a_statement(database); });
}

QList<int> ServerAdministrator::connections_of(const QString &user, const QString &database) {
    QList<int> ids;
    const QString list =
        value(QString("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM information_schema.PROCESSLIST "
                      "WHERE USER = '%1' AND DB = '%2'")
                  .arg(user, database))
            .toString();
    // GROUP_CONCAT gives, for example, "12,15", which becomes [12, 15]. With no connection it
    // gives NULL, the text is empty and the list stays empty.
    for (const QString &id : list.split(',', Qt::SkipEmptyParts))
        ids << id.toInt();
    return ids;
}
