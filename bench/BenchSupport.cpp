/*
 * Records each benchmark run's time per iteration, with its unit, as the console reporter shows
 * the runs, so that print_ratio and print_time can print comparisons once RunSpecifiedBenchmarks
 * has returned.
 */
#include "bench/BenchSupport.h"

#include <cstdio>

namespace bench {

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
    // Dividing by each unit's multiplier turns both times into seconds, so runs shown in different
    // units still compare: 2 ms against 500 us gives 0.002 / 0.0005 = 4.00.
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
