#pragma once

#include <QDateTime>

namespace platform {

// The local wall clock. Dates and times of day sent to the database are local.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

} // namespace platform
