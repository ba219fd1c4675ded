#pragma once

// What the benchmarks share: the private MariaDB server of scripts/db-server.sh
// (its env.sh sourced), handles of the bare client library, and a reporter
// that prints ratios of the times measured in one run.

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Server {
    std::string host, user, password;
};

// The server of the environment; throws when env.sh was not sourced.
Server server_from_environment();

struct Close {
    void operator()(MYSQL *m) const { mysql_close(m); }
};
struct Free {
    void operator()(MYSQL_RES *r) const { mysql_free_result(r); }
};
using Connection = std::unique_ptr<MYSQL, Close>;

// A connection to the server (no database chosen), UTF-8 texts; throws on failure.
Connection connect_utf8(const Server &s, unsigned long flags = 0);
// Runs a statement (several with CLIENT_MULTI_STATEMENTS), dropping any answer; throws on failure.
void run_or_throw(MYSQL *m, const std::string &sql);

// Shows the runs as usual and keeps each one's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    // Prints measured / reference with both times per iteration, when both ran.
    void print_ratio(const char *what, const std::string &measured, const std::string &reference) const;
    // Prints the time per iteration of one run, when it ran.
    void print_time(const char *what, const std::string &name) const;

private:
    std::map<std::string, std::pair<double, benchmark::TimeUnit>> real_time_;
};

} // namespace bench
