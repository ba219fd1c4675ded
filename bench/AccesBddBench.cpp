// Cost of one first-row read through Acces_bdd (read the configuration file,
// connect, format and escape, run, read, disconnect) against the bare client
// library doing the same connect, statement and close. Prints the ratio.
//
// Run with the environment of scripts/db-server.sh (env.sh) sourced.

#include "client/database/Acces_bdd.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Created by create_database and named both in the configuration main writes and in the bare
// connect, so the two benchmarks query the same one-row table.
constexpr const char *database = "kiolan_bench";
// The accented letters and the apostrophe make both paths convert the name to latin1 and escape
// the quote; it must equal the name create_database inserts, or both queries find no row.
constexpr const char *espace = "Médiathèque l'Envol";
// Passed as MYSQL_INIT_COMMAND, it runs on every bare connect, so its round trip is part of each
// measured iteration.
constexpr const char *session_setup = "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'";

struct Server {
    std::string host, user, password;
};

// Deleters for unique_ptr, so handles and results are released on every path, including a thrown
// error or a break out of the timing loop.
struct Close {
    void operator()(MYSQL *m) const { mysql_close(m); }
};
struct Free {
    void operator()(MYSQL_RES *r) const { mysql_free_result(r); }
};

// Throws unless the user, the password file and MYSQL_TCP_PORT are all set; the port is not read
// here, since connects pass port 0 and the client library takes it from that variable. The whole
// file, any trailing newline included, becomes the password, and the host defaults to 127.0.0.1.
Server server_from_environment() {
    const char *user = std::getenv("KIOLAN_TEST_DB_USER");
    const char *password_file = std::getenv("KIOLAN_TEST_DB_PASSWORD_FILE");
    if (!user || !password_file || !std::getenv("MYSQL_TCP_PORT"))
        throw std::runtime_error("source the env.sh of scripts/db-server.sh first");
    QFile file(password_file);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the database password file");
    const char *host = std::getenv("KIOLAN_TEST_DB_HOST");
    return {host ? host : "127.0.0.1", user, file.readAll().toStdString()};
}

// Stores and frees any result so the connection can take the next statement; a statement returning
// no rows gives a null result, which unique_ptr leaves alone.
void run_or_throw(MYSQL *m, const std::string &sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(m));
    std::unique_ptr<MYSQL_RES, Free> ignored(mysql_store_result(m));
}

// A database of its own with one espace row to find.
void create_database(const Server &s) {
    // Connects with no default database, because the database may not exist yet; utf8mb4 lets the
    // server convert the accented literal into the latin1 column.
    std::unique_ptr<MYSQL, Close> m(mysql_init(nullptr));
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), nullptr, 0, nullptr,
                            0))
        throw std::runtime_error(mysql_error(m.get()));
    // IF NOT EXISTS and the TRUNCATE below make each rerun start from the same state: exactly one
    // row, with id 1.
    run_or_throw(m.get(),
                 std::string("CREATE DATABASE IF NOT EXISTS `") + database + "` CHARACTER SET latin1");
    run_or_throw(m.get(), std::string("USE `") + database + "`");
    run_or_throw(m.get(), "CREATE TABLE IF NOT EXISTS `tab_config` (`id_espace` INT NOT NULL AUTO_INCREMENT, "
                          "`nom_espace` VARCHAR(255) NOT NULL DEFAULT '', `activation_forfait` INT NOT NULL "
                          "DEFAULT 0, PRIMARY KEY (`id_espace`)) DEFAULT CHARSET=latin1");
    run_or_throw(m.get(), "TRUNCATE TABLE `tab_config`");
    // The backslash escapes the apostrophe inside the SQL literal, so the stored name equals
    // espace.
    run_or_throw(m.get(),
                 std::string("INSERT INTO `tab_config` VALUES (1, '") + "Médiathèque l\\'Envol" + "', 1)");
}

// Filled in main before any benchmark runs; the bare benchmark connects with it.
Server server;
platform::Platform settings_only; // connect uses the local settings only

void BM_AccesBdd_FirstRow(benchmark::State &state) {
    // Built once; each iteration pays a full connect, first_row and disconnect. A non-zero connect
    // stops the run as an error, which RatioReporter then leaves out, so no ratio is printed.
    Acces_bdd db(settings_only);
    const QString name = QString::fromUtf8(espace);
    for (auto _ : state) {
        if (db.connect() != 0) {
            state.SkipWithError("connect failed");
            break;
        }
        const auto row = db.first_row(
            "SELECT `id_espace`, `activation_forfait` FROM `tab_config` WHERE `nom_espace`='%s' LIMIT 0,1",
            name);
        benchmark::DoNotOptimize(row);
        db.disconnect();
    }
}

void BM_BareLibrary_FirstRow(benchmark::State &state) {
    // Converted to latin1 once, outside the timed loop, to match the connection's character set;
    // only the escaping is timed.
    const QByteArray name = QString::fromUtf8(espace).toLatin1();
    // The timeouts come from the same settings object the Acces_bdd benchmark uses; mysql_options
    // reads them through pointers, hence the named unsigned variables.
    const auto &s = settings_only.settings;
    const unsigned int connect_timeout = s.db_connect_timeout, read_timeout = s.db_read_timeout,
                       write_timeout = s.db_write_timeout;
    for (auto _ : state) {
        // A new handle in each iteration mirrors Acces_bdd's connect and disconnect; the
        // unique_ptr closes it at the end of the iteration or on a break.
        std::unique_ptr<MYSQL, Close> m(mysql_init(nullptr));
        mysql_options(m.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
        mysql_options(m.get(), MYSQL_OPT_READ_TIMEOUT, &read_timeout);
        mysql_options(m.get(), MYSQL_OPT_WRITE_TIMEOUT, &write_timeout);
        mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "latin1");
        mysql_options(m.get(), MYSQL_INIT_COMMAND, session_setup);
        if (!mysql_real_connect(m.get(), server.host.c_str(), server.user.c_str(), server.password.c_str(),
                                database, 0, nullptr, 0)) {
            state.SkipWithError("connect failed");
            break;
        }
        // Escaping can double each byte, so 2 * 64 + 1 holds any name of up to 64 bytes; the
        // 19-byte latin1 name escapes to 20 bytes, with its apostrophe backslashed.
        char escaped[2 * 64 + 1];
        const unsigned long length =
            mysql_real_escape_string(m.get(), escaped, name.constData(), name.size());
        char sql[3001];
        // %.*s takes the escaped length, so no terminator is relied on, and n, the formatted
        // length, goes straight to mysql_real_query.
        const int n = std::snprintf(sql, sizeof sql,
                                    "SELECT `id_espace`, `activation_forfait` FROM `tab_config` WHERE "
                                    "`nom_espace`='%.*s' LIMIT 0,1",
                                    static_cast<int>(length), escaped);
        // A failed query is not reported; summing both columns gives DoNotOptimize a value that
        // depends on the fetched row.
        if (mysql_real_query(m.get(), sql, static_cast<unsigned long>(n)) == 0) {
            std::unique_ptr<MYSQL_RES, Free> result(mysql_store_result(m.get()));
            if (result) {
                MYSQL_ROW row = mysql_fetch_row(result.get());
                benchmark::DoNotOptimize(row ? std::atoi(row[0]) + std::atoi(row[1]) : 0);
            }
        }
    }
}

// Both are shown in microseconds, so the two times RatioReporter keeps share a unit and their
// quotient needs no conversion.
BENCHMARK(BM_AccesBdd_FirstRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibrary_FirstRow)->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps each one's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only plain iteration runs without errors, leaving out aggregates such as mean or
    // median; since entries are keyed by function name, a later run of the same function
    // overwrites the earlier one.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                real_time[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> real_time;
};

} // namespace

int main(int argc, char **argv) {
    try {
        // The server details and the database must exist before any benchmark runs; on failure the
        // message goes to stderr and nothing is run.
        server = server_from_environment();
        create_database(server);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_acces_bdd: %s\n", e.what());
        return 1;
    }
    // The configuration is written after the current directory moves into this temporary folder,
    // which QTemporaryDir removes when main returns.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    Acces_bdd(settings_only)
        .write_db_config(database, QString::fromStdString(server.host), QString::fromStdString(server.user),
                         QString::fromStdString(server.password));

    // Called after the setup, so benchmark flags on the command line are parsed here.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The ratio is printed only when both ran without error and the bare time is positive; 450 us
    // against 300 us prints 1.50.
    const auto ours = reporter.real_time.find("BM_AccesBdd_FirstRow");
    const auto bare = reporter.real_time.find("BM_BareLibrary_FirstRow");
    if (ours != reporter.real_time.end() && bare != reporter.real_time.end() && bare->second > 0)
        std::printf("Acces_bdd first-row read / bare client library: %.2f\n", ours->second / bare->second);
    return 0;
}
