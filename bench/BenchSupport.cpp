#include "bench/BenchSupport.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bench {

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

Connection connect_utf8(const Server &s, unsigned long flags) {
    Connection m(mysql_init(nullptr));
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(m.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), nullptr, 0, nullptr,
                            flags))
        throw std::runtime_error(mysql_error(m.get()));
    return m;
}

void run_or_throw(MYSQL *m, const std::string &sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(m));
    do {
        std::unique_ptr<MYSQL_RES, Free> ignored(mysql_store_result(m));
        if (mysql_errno(m))
            throw std::runtime_error(mysql_error(m));
    } while (mysql_next_result(m) == 0);
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
    for (const Run &run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            real_time_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.time_unit};
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::print_ratio(const char *what, const std::string &measured,
                                const std::string &reference) const {
    const auto m = real_time_.find(measured), r = real_time_.find(reference);
    if (m == real_time_.end() || r == real_time_.end() || r->second.first <= 0)
        return;
    const double ratio = (m->second.first / benchmark::GetTimeUnitMultiplier(m->second.second)) /
                         (r->second.first / benchmark::GetTimeUnitMultiplier(r->second.second));
    std::printf("%s: %.3g %s / %.3g %s = %.2f\n", what, m->second.first,
                benchmark::GetTimeUnitString(m->second.second), r->second.first,
                benchmark::GetTimeUnitString(r->second.second), ratio);
}

void RatioReporter::print_time(const char *what, const std::string &name) const {
    const auto t = real_time_.find(name);
    if (t != real_time_.end())
        std::printf("%s: %.3g %s\n", what, t->second.first, benchmark::GetTimeUnitString(t->second.second));
}

} // namespace bench
