/*
 * Mutex-guarded recorders that every simulator thread calls to add latencies, schedule lag and
 * failures into one shared LoadFigures, plus a percentile picker over the collected values.
 */
#include "bench/LoadFigures.h"

#include <algorithm>

namespace bench {

void LoadFigures::add_reason(const QString &reason, double at) {
    const std::lock_guard lock(mutex);
    Reason &r = reasons[reason.toStdString()];
    // The first occurrence of a reason sets first, and every occurrence, that one included, moves
    // last.
    if (r.count++ == 0)
        r.first = at;
    r.last = at;
}

void LoadFigures::add_lag(double ms) {
    const std::lock_guard lock(mutex);
    lag_ms.push_back(ms);
}

void LoadFigures::add(double ms, bool failed, double at) {
    const std::lock_guard lock(mutex);
    latency_ms.push_back(ms);
    if (!failed)
        return;
    ++errors;
    if (first_error < 0)
        first_error = at;
    last_error = at;
}

double percentile(std::vector<double> &values, double p) {
    if (values.empty())
        return 0;
    // Picks by index rank. For 5 values and p = 0.99, k = int(0.99 * 4) = 3, which is the fourth
    // smallest. nth_element only partly sorts, which is why the caller's vector is reordered.
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

} // namespace bench
