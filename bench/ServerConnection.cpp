/*
 * Opens connections to the benchmarks' server with the MySQL C client and runs statements on them,
 * turning each failure into a std::runtime_error carrying the client library's message. Host, user
 * and password come from environment variables and a password file.
 */
#include "bench/ServerConnection.h"

#include <QFile>

#include <cstdlib>
#include <stdexcept>

namespace bench {

Server server_from_environment() {
    const char *user = std::getenv("KIOLAN_TEST_DB_USER");
    const char *password_file = std::getenv("KIOLAN_TEST_DB_PASSWORD_FILE");
    // MYSQL_TCP_PORT is required here but not passed on: connect_utf8 gives port 0, leaving the
    // port to the client library's default.
    if (!user || !password_file || !std::getenv("MYSQL_TCP_PORT"))
        throw std::runtime_error("source the env.sh of scripts/db-server.sh first");
    QFile file(password_file);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the database password file");
    const char *host = std::getenv("KIOLAN_TEST_DB_HOST");
    // The password is the file's whole content, not trimmed, unlike file_text.
    return {host ? host : "127.0.0.1", user, file.readAll().toStdString()};
}

Connection connect_utf8(const Server &s, unsigned long flags) {
    Connection m(mysql_init(nullptr));
    // Set before connecting so that the session uses utf8mb4 from the start.
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), nullptr, 0, nullptr,
                            flags))
        throw std::runtime_error(mysql_error(m.get()));
    return m;
}

void run_or_throw(MYSQL *m, const std::string &sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(m));
    // Every result set is stored and freed in turn, which a multi-statement query needs before the
    // connection takes another command; a null result with no error is a statement that returns no
    // rows.
    do {
        std::unique_ptr<MYSQL_RES, Free> ignored(mysql_store_result(m));
        if (mysql_errno(m))
            throw std::runtime_error(mysql_error(m));
    } while (mysql_next_result(m) == 0);
}

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("source the env.sh of scripts/db-server.sh first: no ") + name);
    return value;
}

std::string file_text(const std::string &path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    // Surrounding white space, such as a trailing newline, is dropped.
    return file.readAll().trimmed().toStdString();
}

} // namespace bench
