#pragma once

#include "platform/Platform.h"

#include <memory>

namespace widgets {

// The real services of a Linux workstation: those of the operating system, and
// the message boxes and screen of Qt Widgets. No speech: the client adds its
// own (speech/), which nothing else links.
class LinuxPlatform {
public:
    LinuxPlatform();
    ~LinuxPlatform();
    platform::Platform &platform() { return platform_; }

private:
    struct Services;
    std::unique_ptr<Services> services_;
    platform::Platform platform_;
};

} // namespace widgets
