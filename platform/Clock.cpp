/*
 * Supplies the wall clock from Qt and a forward-only time from CLOCK_BOOTTIME.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds SystemClock::monotonic() const {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    // Nanoseconds truncate toward zero, so 5 s and 999999999 ns give 5999 ms.
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

} // namespace platform
