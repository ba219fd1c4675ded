#pragma once

#include <QSize>

namespace platform {

// What the desktop offers the window: the size of the primary screen in
// pixels, which the window modes are computed from, and whether there is a
// notification area for the tray icon (a bare kiosk session has none).
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    virtual QSize primary_size() const = 0;
    virtual bool system_tray_available() const = 0;
};

} // namespace platform
