#pragma once

#include "client/frame/Duty.h"
#include "client/workstation/CleanupOutcome.h"

#include <functional>

class KioskWindow;

namespace platform {
class CommandWorker;
struct Platform;
} // namespace platform

// Keeps the desktop shell stopped while the visitor login is up: every second
// its processes are ended, until a second finds none left. The shell is started
// again when the workstation is handed over (a session, a staff session, a
// workshop) or the client quits. Which processes make the shell and how it is
// started are local settings; a workstation with no shell has nothing to do.
//
// Where the visitor's desktop runs under an account of its own, the client may
// not signal that account's processes: the settings' stop command ends them
// all, and runs every second for as long as the login is up, so that nothing of
// the account outlives a session. The start command starts the desktop on a
// display of the visitor's own (a nested X server, new for each session and
// ended with it), given in DISPLAY with its cookie on standard input, and the
// reset command puts the account's home back. Every command runs on the
// command worker.
class DesktopLock : public Duty {
    Q_OBJECT

public:
    DesktopLock(const platform::Platform &platform, platform::CommandWorker &commands, KioskWindow &window,
                QObject *parent = nullptr);
    ~DesktopLock() override;

    void tick() override;
    // Ends every process of the shell; with none left the lock stops looking.
    void stop_shell();
    // Starts the shell when none of its processes runs: the visitor's desktop
    // on a display of its own where the visitor has an account.
    void ensure_shell_running();
    // The client quits: the workstation's own shell comes back where it has
    // one; a visitor's desktop is never started for nobody.
    void restore_shell_on_quit();
    // What follows the end of a session, on the command worker, in this order:
    // the visitor's display ended, every process of the visitor's account
    // ended (the stop command), its home put back (the reset command), each
    // required to succeed; then done on the window's thread with what failed,
    // unless receiver is gone. Run again while anything fails: each step does
    // nothing where nothing is left.
    void end_visitor_session(QObject *receiver, std::function<void(const CleanupOutcome &)> done);

signals:
    // The once-a-second stop at the login failed: the visitor's programs may
    // still run under the login, which may not stay up.
    void visitor_stop_failed();

private:
    bool visitor_account() const;
    void start_shell_processes();
    void stop_shell_processes();
    void stop_visitor_desktop();
    void start_visitor_desktop();

    const platform::Platform &platform_;
    platform::CommandWorker &commands_;
    KioskWindow &window_;
    bool stop_pending_ = false;
    bool stop_failing_ = false;
};
