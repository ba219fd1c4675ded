#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bench {

// Statement latencies and errors, gathered by every thread of the load simulator.
struct LoadFigures {
    std::mutex mutex;
    std::vector<double> latency_ms;
    long errors = 0;
    double first_error = -1, last_error = -1; // seconds since the start
    long sessions_ended = 0, charges_written = 0, logins = 0;
    // How late each event started after its time on the client's schedule.
    std::vector<double> lag_ms;
    // Each failure's reason: how often, and first and last seen (seconds since the start).
    struct Reason {
        long count = 0;
        double first = 0, last = 0;
    };
    std::map<std::string, Reason> reasons;
    // Each log-in: when, whether it worked, and whether the killed node served
    // the workstation when the kill came.
    struct Login {
        double at;
        bool ok, displaced;
    };
    std::vector<Login> login_attempts;
    // The charge of every ended session: its reservation row and minutes.
    std::map<std::uint32_t, std::uint32_t> charges;

    void add_reason(const QString &reason, double at);
    void add_lag(double ms);
    void add(double ms, bool failed, double at);
};

// The value below which the fraction p of the values lies; 0 for none. Reorders the values.
double percentile(std::vector<double> &values, double p);

} // namespace bench
