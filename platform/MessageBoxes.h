#pragma once

#include <QString>

namespace platform {

// Modal one-button message boxes and the application's standard error display.
// Both block until dismissed; timers keep ticking meanwhile.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void show_message(const QString &text) = 0;
    virtual void show_error(const QString &text) = 0;
};

} // namespace platform
