#pragma once

#include "platform/Platform.h"

#include <memory>

namespace platform {

// The real services of a Linux workstation: those of the operating system, and
// the message boxes and screen of Qt Widgets.
class LinuxPlatform {
public:
    LinuxPlatform();
    ~LinuxPlatform();
    Platform &platform() { return platform_; }

private:
    struct Services;
    std::unique_ptr<Services> services_;
    Platform platform_;
};

} // namespace platform
