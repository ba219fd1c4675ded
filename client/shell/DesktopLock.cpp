// The desktop lock: the desktop shell is kept stopped while the visitor login
// is up and started again when the workstation is handed over or the client quits.
#include "client/shell/Tlogiciel.h"

#include "platform/CommandInterpreter.h"
#include "platform/Platform.h"
#include "platform/ProcessTable.h"

#include <QTimer>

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

void Tlogiciel::control_desktop_shell(int mode) {
    const std::vector<qint64> shell = shell_processes(platform_);
    if (mode == 0) {
        // A process that cannot be ended is left for the next tick.
        for (const qint64 pid : shell)
            platform_.processes->terminate(pid);
        if (shell.empty())
            Timer_premier_plan_application->stop();
    } else if (mode == 1 && shell.empty()) {
        // A workstation whose settings name no shell has none to start.
        const platform::LocalSettings &settings = platform_.settings;
        if (!settings.desktop_shell_processes.isEmpty() && !settings.desktop_shell_start_command.isEmpty())
            platform_.commands->run(settings.desktop_shell_start_command);
    }
}

void Tlogiciel::Timer_premier_plan_applicationTimer() {
    set_form_style_normal();
    control_desktop_shell(0);
}

void Tlogiciel::set_form_style_normal() {
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        show();
}
