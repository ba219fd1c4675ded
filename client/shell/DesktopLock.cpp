#include "client/shell/DesktopLock.h"

#include "client/shell/KioskWindow.h"
#include "platform/CommandInterpreter.h"
#include "platform/Platform.h"
#include "platform/ProcessTable.h"

#include <vector>

namespace {

// The running processes of the desktop shell, by executable name without regard to case.
std::vector<qint64> shell_processes(const platform::Platform &platform) {
    std::vector<qint64> found;
    const QStringList &names = platform.settings.desktop_shell_processes;
    for (const platform::ProcessInfo &process : platform.processes->processes())
        if (names.contains(process.executable_name, Qt::CaseInsensitive))
            found.push_back(process.pid);
    return found;
}

} // namespace

DesktopLock::DesktopLock(const platform::Platform &platform, KioskWindow &window, QObject *parent)
    : Duty("Timer_premier_plan_application", 1000, parent), platform_(platform), window_(window) {}

void DesktopLock::tick() {
    window_.set_form_style_normal();
    stop_shell();
}

void DesktopLock::stop_shell() {
    const std::vector<qint64> shell = shell_processes(platform_);
    // A process that cannot be ended is left for the next tick.
    for (const qint64 pid : shell)
        platform_.processes->terminate(pid);
    if (shell.empty())
        stop();
}

void DesktopLock::ensure_shell_running() {
    const platform::LocalSettings &settings = platform_.settings;
    // A workstation whose settings name no shell has none to start.
    if (settings.desktop_shell_processes.isEmpty() || settings.desktop_shell_start_command.isEmpty())
        return;
    if (shell_processes(platform_).empty())
        platform_.commands->run(settings.desktop_shell_start_command);
}
