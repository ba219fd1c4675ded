#pragma once

#include <QDateTime>

#include <chrono>

namespace platform {

// The local wall clock, and a clock for lengths of time. Dates and times of
// day sent to the database are local.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Time since an arbitrary origin, for measuring how long something lasts:
    // it only moves forward, at real time's pace, whatever is done to the wall
    // clock, and whether or not the window's thread was free to look at it.
    virtual std::chrono::milliseconds monotonic() const = 0;
};

// The time the machine has spent suspended counts (CLOCK_BOOTTIME): a
// session goes on while the machine sleeps.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
};

} // namespace platform
