#pragma once

#include "platform/ScreenInfo.h"

namespace widgets {

// The primary screen as Qt sees it, and Qt Widgets' notification area.
class QtScreenInfo : public platform::ScreenInfo {
public:
    QSize primary_size() const override;
    bool system_tray_available() const override;
};

} // namespace widgets
