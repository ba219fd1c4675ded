#pragma once

#include "bench/LoadOptions.h"

#include <mysql.h>

#include <atomic>

namespace bench {

// The server's connections, asked once a second over a connection of its own.
struct ConnectionWatch {
    std::atomic<bool> stop = false;
    long peak_connected = 0, peak_new_per_second = 0;
    long connections_at_start = -1, connections_at_end = -1;
    long peak_rss_kib = 0;
    // The steady state, once every workstation has logged in: from then on,
    // the server's CPU time and connections made.
    Clock::time_point steady_from = Clock::now() + std::chrono::seconds(30);
    Clock::time_point steady_start;
    double steady_cpu_start = -1;
    long steady_connections_start = -1;

    // Until stop, on a thread of its own.
    void run();

private:
    static long status(MYSQL *m, const char *name);
    void observe(MYSQL *m, long &previous);
};

} // namespace bench
