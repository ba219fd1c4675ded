/*
 * Turns a run's measurements into printed lines. These are a steady-state cost from the connection
 * watch, one wide line of latency, CPU, memory and session figures, and a check of the charges
 * written to the database against those the sessions ended with. print takes the figures non-const
 * because percentile reorders the latency and lag vectors.
 */
#include "bench/LoadReport.h"

#include "bench/LoadDatabase.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

std::pair<double, double> LoadReport::steady_figures(const LoadOptions &o, const ConnectionWatch &w,
                                                     double server_cpu_end, Clock::time_point end) {
    // A negative steady_cpu_start means the watch never reached its steady state, and both figures
    // are then -1.
    if (w.steady_cpu_start < 0)
        return {-1, -1};
    const double seconds = std::chrono::duration<double>(end - w.steady_start).count();
    // CPU seconds are divided by workstation-hours. For example, 500 workstations over 72 s make
    // 10 workstation-hours, so 5 CPU seconds give 0.5. The second figure is connections made per
    // second over the same span.
    return {(server_cpu_end - w.steady_cpu_start) / (o.workstations * seconds / 3600.0),
            static_cast<double>(w.connections_at_end - w.steady_connections_start) / seconds};
}

void LoadReport::print(const LoadOptions &o, LoadFigures &f, const ConnectionWatch &w) const {
    // Workstation-hours over the whole run, the same unit as the steady figure, so the two can be
    // compared.
    const double hours = o.workstations * seconds / 3600.0;
    std::vector<double> &l = f.latency_ms;
    // With no latencies at all, max, median and p99 all print as 0.
    const double max = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
    const double median = percentile(l, 0.5), p99 = percentile(l, 0.99);
    std::printf("%-22s ws=%-5d conn=%-8s tls=%-8s pieces=%-7zu median=%6.2fms p99=%7.2fms max=%8.1fms "
                "schedule_lag_p99=%7.1fms "
                "errors=%-4ld server_cpu_s_per_ws_hour=%7.3f server_cpu=%6.1fs peak_connected=%-5ld "
                "connections_per_s=%7.1f peak_new_per_s=%-5ld simulator_cpu=%6.1fs other_cpu=%6.1fs "
                "steady_server_cpu_s_per_ws_hour=%7.3f steady_connections_per_s=%7.1f "
                "server_rss_mib=%ld->%ld logins=%ld sessions_ended=%ld charges_written=%ld first_error=%.0fs "
                "last_error=%.0fs\n",
                o.label.c_str(), o.workstations, o.keep_connection ? "kept" : "per_work",
                o.tls ? "required" : "off", l.size(), median, p99, max, percentile(f.lag_ms, 0.99), f.errors,
                server_cpu / hours, server_cpu, w.peak_connected - 1 /* the watch's own */,
                static_cast<double>(w.connections_at_end - w.connections_at_start) / seconds,
                w.peak_new_per_second, own_cpu, other_cpu, steady.first, steady.second, rss_before_kib / 1024,
                w.peak_rss_kib / 1024, f.logins, f.sessions_ended, f.charges_written, f.first_error,
                f.last_error);
}

bool LoadReport::charges_match(const LoadOptions &o, const std::map<std::uint32_t, std::uint32_t> &expected) {
    const std::map<std::uint32_t, std::uint32_t> closed = closed_charges();
    long missing = 0, wrong = 0, unexpected = 0;
    // An expected reservation counts as missing when no closed row has its id, and as wrong when
    // its minutes differ.
    for (const auto &[id, minutes] : expected) {
        const auto row = closed.find(id);
        if (row == closed.end())
            ++missing;
        else if (row->second != minutes)
            ++wrong;
    }
    // Closed rows with no ended session behind them count as unexpected.
    for (const auto &[id, minutes] : closed)
        unexpected += expected.count(id) == 0 ? 1 : 0;
    std::printf("%-22s charges: %zu sessions ended, %zu rows closed, %ld missing, %ld with other minutes, "
                "%ld closed that no session ended\n",
                o.label.c_str(), expected.size(), closed.size(), missing, wrong, unexpected);
    return missing == 0 && wrong == 0 && unexpected == 0;
}

} // namespace bench
