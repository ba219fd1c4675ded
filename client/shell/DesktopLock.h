#pragma once

#include "client/shell/Duty.h"

class DatabaseWorker;
class KioskWindow;

namespace platform {
struct Platform;
}

// Keeps the desktop shell stopped while the visitor login is up: every second
// its processes are ended, until a second finds none left. The shell is started
// again when the workstation is handed over (a session, a staff session, a
// workshop) or the client quits. Which processes make the shell and how it is
// started are local settings; a workstation with no shell has nothing to do.
//
// Where the visitor's desktop runs under an account of its own, the client may
// not signal that account's processes: the settings' stop command ends them all
// (the lock stops once it reports success), its start command starts the
// desktop, and its reset command, run at each session end, puts the account's
// home back as it was.
class DesktopLock : public Duty {
    Q_OBJECT

public:
    DesktopLock(const platform::Platform &platform, KioskWindow &window, QObject *parent = nullptr);

    void tick() override;
    // Ends every process of the shell; with none left the lock stops looking.
    void stop_shell();
    // Starts the shell when none of its processes runs.
    void ensure_shell_running();
    // The visitor's home put back on the database worker, so that the window
    // never waits for it; nothing where no reset command is set.
    void reset_visitor_home(DatabaseWorker &worker);

private:
    bool visitor_account() const;
    void stop_shell_processes();
    void stop_visitor_desktop();

    const platform::Platform &platform_;
    KioskWindow &window_;
};
