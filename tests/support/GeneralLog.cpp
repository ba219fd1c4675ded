/*
 * Uses a root connection over the socket in MYSQL_UNIX_PORT to send the server's general query log
 * to the mysql.general_log table, then queries that table. The constructor connects and remembers
 * log_output. start() snapshots open connections, empties the log and switches it on. stop()
 * switches it off and restores the output, and the destructor does so if still recording. Entries
 * are picked by the database named in Connect entries, plus the threads already on that database
 * when recording began.
 */
#include "tests/support/GeneralLog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Deleter so each stored result is freed however column() returns.
struct ResultFree {
    void operator()(MYSQL_RES *result) const { mysql_free_result(result); }
};

// The Connect entry's text reads "user@host on database using TCP/IP".
QString connections_to(const QString &database) {
    // CONVERT lets LIKE compare the logged argument as text. The query serves both as a count and
    // as a subquery in statements_on().
    return QString("SELECT thread_id FROM mysql.general_log WHERE command_type = 'Connect' "
                   "AND CONVERT(argument USING utf8mb4) LIKE '% on %1 using %'")
        .arg(database);
}

} // namespace

GeneralLog::GeneralLog() : root_(mysql_init(nullptr)) {
    const QByteArray socket = qgetenv("MYSQL_UNIX_PORT");
    // A missing socket variable or a refused connection throws, so a test cannot go on without the
    // log.
    if (socket.isEmpty() ||
        !mysql_real_connect(root_.get(), "localhost", "root", nullptr, nullptr, 0, socket.constData(), 0))
        throw std::runtime_error("no privileged connection to the test server over its socket: " +
                                 std::string(mysql_error(root_.get())));
    const QStringList output = column("SELECT @@GLOBAL.log_output");
    // FILE is the fallback when the query returned no row.
    previous_output_ = output.value(0, "FILE");
}

GeneralLog::~GeneralLog() {
    if (recording_)
        stop();
}

void GeneralLog::start() {
    // Taken before the truncation: connections opened earlier have no Connect entry in the new
    // log, and this snapshot is what ties their thread ids to a database.
    open_at_start_ =
        column("SELECT CONCAT(ID, ' ', DB) FROM information_schema.PROCESSLIST WHERE DB IS NOT NULL");
    // Logging is off while the table is emptied and the output switched, and it is turned on only
    // last.
    exec("SET GLOBAL general_log = 0");
    exec("TRUNCATE TABLE mysql.general_log");
    exec("SET GLOBAL log_output = 'TABLE'");
    exec("SET GLOBAL general_log = 1");
    recording_ = true;
}

void GeneralLog::stop() {
    exec("SET GLOBAL general_log = 0");
    // Restores the earlier output, leaving the log off.
    exec(QString("SET GLOBAL log_output = '%1'").arg(previous_output_));
    recording_ = false;
}

bool GeneralLog::saw_connection_to(const QString &database) {
    return !column(connections_to(database)).isEmpty();
}

int GeneralLog::connections_made_to(const QString &database) {
    return static_cast<int>(column(connections_to(database)).size());
}

QStringList GeneralLog::statements_on(const QString &database) {
    // The "0" keeps the IN list valid when no earlier connection was on the database, since an
    // empty IN () is a syntax error.
    QStringList kept{"0"};
    for (const QString &entry : open_at_start_)
        if (entry.section(' ', 1) == database)
            kept << entry.section(' ', 0, 0);
    return column(QString("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log "
                          "WHERE command_type = 'Query' AND (thread_id IN (%1) OR thread_id IN (%2))")
                      .arg(connections_to(database), kept.join(", ")));
}

void GeneralLog::exec(const QString &sql) {
    const QByteArray text = sql.toUtf8();
    // A failed statement records a test failure but does not stop the test.
    if (mysql_real_query(root_.get(), text.constData(), text.size()) != 0)
        ADD_FAILURE() << text.constData() << ": " << mysql_error(root_.get());
}

QStringList GeneralLog::column(const QString &sql) {
    QStringList values;
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(root_.get(), text.constData(), text.size()) != 0) {
        ADD_FAILURE() << text.constData() << ": " << mysql_error(root_.get());
        return values;
    }
    const std::unique_ptr<MYSQL_RES, ResultFree> result(mysql_store_result(root_.get()));
    // result is null for statements without a result set. Only the first column is read, and NULL
    // becomes an empty string.
    while (MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr)
        values << QString::fromUtf8(row[0] ? row[0] : "");
    return values;
}
