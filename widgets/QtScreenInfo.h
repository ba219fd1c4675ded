#pragma once

#include "platform/ScreenInfo.h"

namespace platform {

// The primary screen as Qt sees it, and Qt Widgets' notification area.
class QtScreenInfo : public ScreenInfo {
public:
    QSize primary_size() const override;
    bool system_tray_available() const override;
};

} // namespace platform
