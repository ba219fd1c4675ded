#pragma once

#include <QString>
#include <QStringList>

#include <mysql.h>

#include <memory>

// The test server's general query log, switched on and read through a
// privileged connection: the private server lets the system user that started
// it in as its root over the server's socket. What other test programs run at
// the same time is told apart by the database their connections open.
class GeneralLog {
public:
    GeneralLog();
    ~GeneralLog();
    GeneralLog(const GeneralLog &) = delete;
    GeneralLog &operator=(const GeneralLog &) = delete;

    // Empties the log and starts recording every connection and statement.
    void start();
    void stop();

    // Whether a connection to database was opened while the log recorded.
    bool saw_connection_to(const QString &database);
    // How many connections to database were opened while the log recorded.
    int connections_made_to(const QString &database);
    // The statements that the connections to database ran, as logged: those
    // opened while the log recorded and those already open when it started.
    QStringList statements_on(const QString &database);

private:
    void exec(const QString &sql);
    QStringList column(const QString &sql);

    struct Closer {
        void operator()(MYSQL *m) const { mysql_close(m); }
    };
    std::unique_ptr<MYSQL, Closer> root_;
    QString previous_output_;
    // "id database" of each connection open when the log started.
    QStringList open_at_start_;
    bool recording_ = false;
};
