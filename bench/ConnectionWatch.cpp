/*
 * Asks the server for its global status counters once a second, on a connection of its own. Keeps
 * the peaks of connected threads, new connections per second and server RSS, the Connections
 * counter at the first and last sample, and a snapshot of CPU time and connections when the steady
 * state begins. A lost connection is tried again every second, and the per-second difference
 * starts over after a reconnect.
 */
#include "bench/ConnectionWatch.h"

#include "bench/ProcessFigures.h"
#include "bench/ServerConnection.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

using namespace std::chrono_literals;

long ConnectionWatch::status(MYSQL *m, const char *name) {
    const std::string sql = std::string("SHOW GLOBAL STATUS LIKE '") + name + "'";
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        return -1;
    std::unique_ptr<MYSQL_RES, Free> result(mysql_store_result(m));
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    // -1 when the statement fails, there is no row, or the value is NULL; row[1] is the value
    // column of SHOW STATUS.
    return row && row[1] ? std::atol(row[1]) : -1;
}

void ConnectionWatch::run() {
    Connection m;
    long previous = -1;
    while (!stop) {
        if (!m || mysql_ping(m.get()) != 0) {
            // A server stopped meanwhile: asked again once it is back.
            try {
                m = connect_utf8(server_from_environment());
            } catch (const std::exception &) {
                m.reset();
                previous = -1;
                std::this_thread::sleep_for(1s);
                continue;
            }
        }
        observe(m.get(), previous);
        std::this_thread::sleep_for(1s);
    }
}

void ConnectionWatch::observe(MYSQL *m, long &previous) {
    const long connected = status(m, "Threads_connected"), made = status(m, "Connections");
    peak_connected = std::max(peak_connected, connected);
    peak_rss_kib = std::max(peak_rss_kib, server_rss_kib());
    // Skipped on the first sample and when the counter drops, as after a server restart: 500 then
    // 512 counts 12.
    if (previous >= 0 && made >= previous)
        peak_new_per_second = std::max(peak_new_per_second, made - previous);
    if (connections_at_start < 0)
        connections_at_start = made;
    connections_at_end = made;
    previous = made;
    // Taken once only, at the first sample on or after steady_from.
    if (steady_cpu_start < 0 && Clock::now() >= steady_from) {
        steady_start = Clock::now();
        steady_cpu_start = server_cpu_seconds();
        steady_connections_start = made;
    }
}

} // namespace bench
