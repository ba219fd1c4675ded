#pragma once

#include "bench/ConnectionWatch.h"
#include "bench/LoadFigures.h"
#include "bench/LoadOptions.h"

#include <cstdint>
#include <map>
#include <utility>

namespace bench {

// What the load simulator measured in a run, as it prints it.
struct LoadReport {
    double server_cpu = 0; // seconds
    double own_cpu = 0;
    double other_cpu = 0; // the machine's, apart from the server's and the simulator's
    long rss_before_kib = 0;
    // The steady state's server CPU seconds per workstation-hour and connections made per second.
    std::pair<double, double> steady{-1, -1};
    double seconds = 0;

    // The steady state's figures from the watch; none when it was not reached.
    static std::pair<double, double> steady_figures(const LoadOptions &o, const ConnectionWatch &w,
                                                    double server_cpu_end, Clock::time_point end);
    // One line of figures.
    void print(const LoadOptions &o, LoadFigures &f, const ConnectionWatch &w) const;

    // Every ended session's charge in its row, and no other row closed: prints
    // what differs; true when nothing does.
    static bool charges_match(const LoadOptions &o, const std::map<std::uint32_t, std::uint32_t> &expected);
};

} // namespace bench
