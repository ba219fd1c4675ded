#pragma once

#include <QString>
#include <QVariant>

#include <mysql.h>

#include <memory>

// The administrator (root) of a private test server, over its socket: the
// scripts give it to the system account that started the server, which runs
// the tests. For what the tests' own accounts may not do: see every
// transaction, end another account's connection, change a Galera node's state.
class ServerAdministrator {
public:
    // The server of the tests' environment (MYSQL_UNIX_PORT).
    static ServerAdministrator over_socket();
    explicit ServerAdministrator(const QString &socket);

    // Runs one statement, failing the test on error.
    void run(const QString &sql);
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant value(const QString &sql);
    // A status variable's value; empty when the server has none of that name.
    QString status(const char *name);
    // Waits, a few minutes at most, until the status variable has the value;
    // false when it never did.
    bool wait_for_status(const char *name, const QString &wanted);
    // Waits likewise until another transaction waits for a row lock that this
    // connection's transaction holds. Asked by this connection's id: the
    // server's lock tables are a copy renewed at most every 0.1 s, which may
    // still show a wait of an earlier test.
    bool wait_until_blocking();
    // A read lock on one table of a test database, as a backup's global one
    // holds every table (reads pass, writes wait), without holding the other
    // test programs that share the server. Held until unlock().
    void lock_for_reads(const QString &database, const char *table);
    void unlock();
    // Waits likewise until a statement on that database waits for such a lock.
    bool wait_until_read_lock_holds_a_statement(const QString &database);
    // Whether one does now.
    bool read_lock_holds_a_statement(const QString &database);
    // The ids of the connections of that account on that database (the other
    // test programs share the account), in the order they were made.
    QList<int> connections_of(const QString &user, const QString &database);

private:
    struct Closer {
        void operator()(MYSQL *m) const { mysql_close(m); }
    };
    std::unique_ptr<MYSQL, Closer> handle_;
};
