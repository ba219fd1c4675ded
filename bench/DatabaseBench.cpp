// Cost of one first-row read through Database (read the configuration file,
// connect, format and escape, run, read, disconnect) against the bare client
// library doing the same connect, statement and close; and the cost of the same
// read as one job of the DatabaseWorker (queued, run on its thread, handed back
// and waited for) against calling it directly. Prints both ratios.
//
// Run with the environment of scripts/db-server.sh (env.sh) sourced.

#include "bench/BenchSupport.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "client/database/DatabaseWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace bench;

constexpr const char *database = "kiolan_bench";
// An apostrophe and accented letters, so that escaping and the latin1 conversion are exercised.
constexpr const char *espace = "Médiathèque l'Envol";
constexpr const char *session_setup = "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'";

// A database of its own with one espace row to find.
void create_database(const Server &s) {
    // Can run again: creates what is missing, then truncates and inserts id 1, so each run finds
    // exactly one row.
    const Connection m = connect_utf8(s);
    run_or_throw(m.get(),
                 std::string("CREATE DATABASE IF NOT EXISTS `") + database + "` CHARACTER SET latin1");
    run_or_throw(m.get(), std::string("USE `") + database + "`");
    run_or_throw(m.get(), "CREATE TABLE IF NOT EXISTS `tab_config` (`id_espace` INT NOT NULL AUTO_INCREMENT, "
                          "`nom_espace` VARCHAR(255) NOT NULL DEFAULT '', `activation_forfait` INT NOT NULL "
                          "DEFAULT 0, PRIMARY KEY (`id_espace`)) DEFAULT CHARSET=latin1");
    run_or_throw(m.get(), "TRUNCATE TABLE `tab_config`");
    // The apostrophe is backslash-escaped for SQL; the name matches the espace constant above.
    run_or_throw(m.get(),
                 std::string("INSERT INTO `tab_config` VALUES (1, '") + "Médiathèque l\\'Envol" + "', 1)");
}

// Set in main before any benchmark runs; the bare-library case reads its host and credentials.
Server server;

// The piece of work measured: one connection, one first-row read. The espace's
// id, or -1 when the connection or the statement failed.
std::int32_t read_espace(Database &db) {
    // Each call connects and disconnects, so every iteration pays the full connect cost.
    const ScopedConnection connection(db);
    const RowAnswer row = db.first_row(
        "SELECT `id_espace`, `activation_forfait` FROM `tab_config` WHERE `nom_espace`='%s' LIMIT 0,1",
        QString::fromUtf8(espace));
    // -1 also when no row matches.
    return row ? row->integer("id_espace") : -1;
}

void BM_Database_FirstRow(benchmark::State &state) {
    Database db;
    for (auto _ : state) {
        const std::int32_t id = read_espace(db);
        if (id < 0) {
            // The loop stops at the first failure, so failed reads are not timed as if they were
            // results.
            state.SkipWithError("the read failed");
            break;
        }
        benchmark::DoNotOptimize(id);
    }
}

void BM_DatabaseWorker_FirstRow(benchmark::State &state) {
    QObject window;
    // Default settings, and a callback that ignores the text it is given.
    DatabaseWorker worker(DatabaseSettings{}, [](const QString &) {});
    std::int32_t id = 0;
    for (auto _ : state) {
        worker.run(&window, read_espace,
                   [&id](Outcome<std::int32_t> outcome) { id = outcome.ok() ? outcome.value() : -1; });
        // Each iteration covers queueing, running on the worker's thread, handing back and
        // waiting. An error outcome becomes -1, which stops the run below.
        worker.wait_until_idle();
        if (id < 0) {
            state.SkipWithError("the read failed");
            break;
        }
        benchmark::DoNotOptimize(id);
    }
}

void BM_BareLibrary_FirstRow(benchmark::State &state) {
    const QByteArray name = QString::fromUtf8(espace).toLatin1();
    // The timeouts come from default DatabaseSettings, so both paths connect with the same limits.
    const DatabaseSettings timeouts;
    const unsigned int connect_timeout = timeouts.connect, read_timeout = timeouts.read,
                       write_timeout = timeouts.write;
    for (auto _ : state) {
        // A new handle each iteration, closed by Close at the end of the scope, so the cost
        // matches a read that connects every time.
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
        // Escaping at most doubles the input and adds a terminator, so this holds a name of up to
        // 64 latin1 bytes.
        char escaped[2 * 64 + 1];
        const unsigned long length =
            mysql_real_escape_string(m.get(), escaped, name.constData(), name.size());
        char sql[3001];
        const int n = std::snprintf(sql, sizeof sql,
                                    "SELECT `id_espace`, `activation_forfait` FROM `tab_config` WHERE "
                                    "`nom_espace`='%.*s' LIMIT 0,1",
                                    static_cast<int>(length), escaped);
        // A failed statement or result does not stop the loop; only a failed connect does.
        if (mysql_real_query(m.get(), sql, static_cast<unsigned long>(n)) == 0) {
            std::unique_ptr<MYSQL_RES, Free> result(mysql_store_result(m.get()));
            if (result) {
                MYSQL_ROW row = mysql_fetch_row(result.get());
                // Both columns are read and combined, so the fetch is not optimised away.
                benchmark::DoNotOptimize(row ? std::atoi(row[0]) + std::atoi(row[1]) : 0);
            }
        }
    }
}

// print_ratio finds the results by these function names, so renaming one breaks its ratio.
BENCHMARK(BM_Database_FirstRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibrary_FirstRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatabaseWorker_FirstRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // The worker hands its outcomes back through the application's event queue.
    QCoreApplication app(argc, argv);
    try {
        server = server_from_environment();
        create_database(server);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_database: %s\n", e.what());
        return 1;
    }
    // The working directory becomes a temporary folder, where write_db_config writes the file that
    // Database reads.
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    if (!write_db_config({database, QString::fromStdString(server.host), QString::fromStdString(server.user),
                          QString::fromStdString(server.password)})) {
        std::fprintf(stderr, "bench_database: cannot write the database configuration file\n");
        return 1;
    }

    // Parses the benchmark flags out of argv, after the database and the configuration are ready.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each ratio is the first benchmark's time over the second's.
    reporter.print_ratio("Database first-row read / bare client library", "BM_Database_FirstRow",
                         "BM_BareLibrary_FirstRow");
    reporter.print_ratio("DatabaseWorker job / the same read called directly", "BM_DatabaseWorker_FirstRow",
                         "BM_Database_FirstRow");
    return 0;
}
