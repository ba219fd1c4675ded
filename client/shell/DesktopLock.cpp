#include "client/shell/DesktopLock.h"

#include "client/database/DatabaseWorker.h"
#include "client/shell/KioskWindow.h"
#include "platform/CommandInterpreter.h"
#include "platform/Platform.h"
#include "platform/ProcessTable.h"

#include <QDebug>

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

bool DesktopLock::visitor_account() const {
    return !platform_.settings.desktop_visitor_account.isEmpty();
}

void DesktopLock::stop_shell() {
    if (visitor_account())
        stop_visitor_desktop();
    else
        stop_shell_processes();
}

void DesktopLock::stop_shell_processes() {
    const std::vector<qint64> shell = shell_processes(platform_);
    // A process that cannot be ended is left for the next tick.
    for (const qint64 pid : shell)
        platform_.processes->terminate(pid);
    if (shell.empty())
        stop();
}

void DesktopLock::stop_visitor_desktop() {
    const QString &command = platform_.settings.desktop_visitor_stop_command;
    // A command that fails is run again at the next tick.
    if (command.isEmpty() || platform_.commands->run(command) == 0)
        stop();
}

void DesktopLock::ensure_shell_running() {
    const platform::LocalSettings &settings = platform_.settings;
    if (visitor_account()) {
        // The start command itself starts no second desktop over a running one.
        if (!settings.desktop_visitor_start_command.isEmpty())
            platform_.commands->run(settings.desktop_visitor_start_command);
        return;
    }
    // A workstation whose settings name no shell has none to start.
    if (settings.desktop_shell_processes.isEmpty() || settings.desktop_shell_start_command.isEmpty())
        return;
    if (shell_processes(platform_).empty())
        platform_.commands->run(settings.desktop_shell_start_command);
}

void DesktopLock::reset_visitor_home(DatabaseWorker &worker) {
    const QString &command = platform_.settings.desktop_reset_visitor_home_command;
    if (command.isEmpty())
        return;
    platform::CommandInterpreter &commands = *platform_.commands;
    worker.run(
        this, [&commands, command](Database &) { return commands.run(command); },
        [command](const Outcome<int> &outcome) {
            if (outcome.ok() && outcome.value() != 0)
                qWarning().noquote() << "The visitor's home was not put back: the command" << command
                                     << "ended with status" << outcome.value();
        });
}
