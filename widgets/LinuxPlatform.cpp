/*
 * Owns one instance of each concrete Linux and Qt service in a Services block and points the
 * platform's interface fields at them, so those pointers stay valid as long as this object lives.
 * The constructor then loads the local settings, gives the command interpreter its timeout from
 * them, and loads the screen look with the settings' problem list.
 */
#include "widgets/LinuxPlatform.h"

#include "platform/Clock.h"
#include "platform/CommandInterpreter.h"
#include "platform/Downloader.h"
#include "platform/HostKeyboard.h"
#include "platform/NestedDisplay.h"
#include "platform/Network.h"
#include "platform/PowerSaving.h"
#include "platform/ProcessTable.h"
#include "platform/ProgramStarter.h"
#include "widgets/QtMessageBoxes.h"
#include "widgets/QtScreenInfo.h"

#include <QDir>

namespace widgets {

struct LinuxPlatform::Services {
    platform::SystemClock clock;
    QtScreenInfo screen;
    QtMessageBoxes messages;
    platform::X11PowerSaving power;
    platform::LinuxNetwork network;
    platform::CurlDownloader downloader;
    platform::DetachedProgramStarter programs;
    platform::LinuxProcessTable processes;
    platform::ShellCommandInterpreter commands;
    // The folder is chosen once, when Services is built.
    platform::XephyrDisplay nested_display{runtime_folder()};
    platform::XcbHostKeyboard host_keyboard;

    // Where the nested display's authority file goes: the account's runtime
    // folder, else the client's own (both the account's alone).
    static QString runtime_folder() {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // The working folder is used when XDG_RUNTIME_DIR is unset, is empty or names a folder
        // that does not exist.
        return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::currentPath();
    }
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
    platform_.nested_display = &services_->nested_display;
    platform_.host_keyboard = &services_->host_keyboard;
    platform_.settings = platform::LocalSettings::load();
    // This must follow the settings load, because the timeout comes from the settings; the value
    // is in seconds.
    services_->commands.set_deadline(std::chrono::seconds(platform_.settings.desktop_command_timeout));
    // Its files said among the settings' problems, so that each is said once.
    platform_.look = platform::ScreenLook::load(platform_.settings, platform_.settings.problems);
}

// The destructor is defined here, where Services is complete, because unique_ptr needs the full
// type to destroy it.
LinuxPlatform::~LinuxPlatform() = default;

} // namespace widgets
