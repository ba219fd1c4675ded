/*
 * Builds the Linux implementation of each service once, in one heap block owned by LinuxPlatform,
 * and points the non-owning platform_ fields at them. Settings are loaded before anything reads
 * them, because both the command deadline and the screen look come from them. The order of the
 * constructor's steps therefore matters.
 */
#include "platform/Platform.h"

#include "platform/Clock.h"
#include "platform/CommandInterpreter.h"
#include "platform/DisplayAccess.h"
#include "platform/Downloader.h"
#include "platform/MessageBoxes.h"
#include "platform/Network.h"
#include "platform/PowerSaving.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramStarter.h"
#include "platform/ScreenInfo.h"
#include "platform/SystemSpeech.h"

namespace platform {

// The concrete services live together in one allocation that lasts as long as the LinuxPlatform,
// so the pointers handed out in platform_ stay valid.
struct LinuxPlatform::Services {
    SystemClock clock;
    QtScreenInfo screen;
    QtMessageBoxes messages;
    X11PowerSaving power;
    LinuxNetwork network;
    CurlDownloader downloader;
    DetachedProgramStarter programs;
    LinuxProcessTable processes;
    ShellCommandInterpreter commands;
    X11DisplayAccess display;
    SystemSpeech speech;
};

LinuxPlatform::LinuxPlatform() : services_(std::make_unique<Services>()) {
    platform_.clock = &services_->clock;
    platform_.screen = &services_->screen;
    platform_.messages = &services_->messages;
    platform_.power = &services_->power;
    platform_.network = &services_->network;
    platform_.downloader = &services_->downloader;
    platform_.programs = &services_->programs;
    platform_.processes = &services_->processes;
    platform_.commands = &services_->commands;
    platform_.display = &services_->display;
    platform_.speech = &services_->speech;
    platform_.settings = LocalSettings::load();
    // The timeout is read from the settings just loaded, as a count of seconds.
    services_->commands.set_deadline(std::chrono::seconds(platform_.settings.desktop_command_timeout));
    // Its files said among the settings' problems, so that each is said once.
    platform_.look = ScreenLook::load(platform_.settings, platform_.settings.problems);
}

// Defaulted here, where Services is a complete type, so that the unique_ptr can delete it.
LinuxPlatform::~LinuxPlatform() = default;

} // namespace platform
