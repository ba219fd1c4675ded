#include "client/workstation/DesktopLock.h"

#include "client/frame/KioskWindow.h"
#include "platform/CommandInterpreter.h"
#include "platform/CommandWorker.h"
#include "platform/NestedDisplay.h"
#include "platform/Platform.h"
#include "platform/ProcessTable.h"

#include <QDebug>

#include <variant>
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

// Runs a command of the session's end, which must succeed; its failure, if any, goes to failures.
void run_required(platform::CommandInterpreter &commands, const QString &command, const char *step,
                  QStringList &failures) {
    if (command.isEmpty())
        return;
    const int status = commands.run(command);
    if (status != 0)
        failures << QString("%1: the command %2 %3").arg(step, command, platform::status_text(status));
}

} // namespace

DesktopLock::DesktopLock(const platform::Platform &platform, platform::CommandWorker &commands,
                         KioskWindow &window, QObject *parent)
    : Duty("Timer_premier_plan_application", 1000, parent), platform_(platform), commands_(commands),
      window_(window) {}

DesktopLock::~DesktopLock() = default;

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
    // A stop still running is not queued again behind itself.
    if (command.isEmpty() || stop_pending_)
        return;
    stop_pending_ = true;
    // A visitor's display is never left behind the login, whatever way the
    // last session ended.
    commands_.run(
        this,
        [nested = platform_.nested_display, &commands = *platform_.commands, command] {
            if (nested)
                nested->end();
            return commands.run(command);
        },
        [this, command](int status) {
            stop_pending_ = false;
            // Said once while it goes on failing, not every second.
            if (status != 0 && !stop_failing_)
                qWarning().noquote() << "The visitor's programs are still running: the command" << command
                                     << platform::status_text(status);
            stop_failing_ = status != 0;
            // A stop asked for by a lock since stopped belongs to a login already gone.
            if (status != 0 && is_running())
                emit visitor_stop_failed();
        });
}

void DesktopLock::ensure_shell_running() {
    if (visitor_account())
        start_visitor_desktop();
    else
        start_shell_processes();
}

void DesktopLock::restore_shell_on_quit() {
    if (!visitor_account())
        start_shell_processes();
}

void DesktopLock::start_shell_processes() {
    const platform::LocalSettings &settings = platform_.settings;
    // A workstation whose settings name no shell has none to start.
    if (settings.desktop_shell_processes.isEmpty() || settings.desktop_shell_start_command.isEmpty())
        return;
    if (shell_processes(platform_).empty())
        commands_.run(
            this,
            [&commands = *platform_.commands, command = settings.desktop_shell_start_command] {
                commands.run(command);
            },
            [](std::monostate) {});
}

void DesktopLock::start_visitor_desktop() {
    const platform::LocalSettings &settings = platform_.settings;
    const QString &command = settings.desktop_visitor_start_command;
    if (command.isEmpty())
        return;
    struct Started {
        bool display = false;
        int status = -1;
    };
    const QStringList limits{"KIOLAN_VISITOR_TASKS_MAX=" +
                                 QString::number(settings.desktop_visitor_tasks_max),
                             "KIOLAN_VISITOR_MEMORY_MAX=" + settings.desktop_visitor_memory_max};
    // The nested display is the running one when the session has one already,
    // and the start command itself starts no second desktop over a running one.
    // Without a display of its own the desktop is not started: the client's
    // display is never offered to it.
    commands_.run(
        this,
        [nested = platform_.nested_display, &commands = *platform_.commands, command, limits] {
            Started started;
            const auto display = nested ? nested->start() : std::nullopt;
            if (!display)
                return started;
            started.display = true;
            started.status = commands.run(command, display->cookie.toHex() + '\n',
                                          QStringList{"DISPLAY=" + display->name} + limits);
            return started;
        },
        [command](const Started &started) {
            if (!started.display)
                qWarning().noquote()
                    << "The visitor's display (Xephyr) did not start: the visitor's desktop is "
                       "not started";
            else if (started.status != 0)
                qWarning().noquote() << "The visitor's desktop did not start: the command" << command
                                     << platform::status_text(started.status);
        });
}

void DesktopLock::end_visitor_session(QObject *receiver, std::function<void(const CleanupOutcome &)> done) {
    const platform::LocalSettings &settings = platform_.settings;
    const QString stop = visitor_account() ? settings.desktop_visitor_stop_command : QString();
    const QString reset = settings.desktop_reset_visitor_home_command;
    commands_.run(
        receiver,
        [nested = platform_.nested_display, &commands = *platform_.commands, stop, reset] {
            CleanupOutcome outcome;
            // The visitor's display ends, and with it every connection to it.
            if (nested && !nested->end())
                outcome.failures << "The visitor's display (Xephyr) did not end";
            run_required(commands, stop, "The visitor's programs may still run", outcome.failures);
            // A home put back under programs still running could be written again.
            if (outcome.clean())
                run_required(commands, reset, "The visitor's home was not put back", outcome.failures);
            return outcome;
        },
        std::move(done));
}
