#pragma once

#include <QSize>

namespace platform {

// Size of the primary screen in pixels, which the window modes are computed from.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    virtual QSize primary_size() const = 0;
};

class QtScreenInfo : public ScreenInfo {
public:
    QSize primary_size() const override;
};

} // namespace platform
