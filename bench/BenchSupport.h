#pragma once

// What the benchmarks share: the private server (bench/ServerConnection.h) and a
// reporter that prints ratios of the times measured in one run.

#include "bench/ServerConnection.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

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
