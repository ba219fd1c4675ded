#pragma once

#include "client/shell/Duty.h"

class KioskWindow;

namespace platform {
struct Platform;
}

// Keeps the desktop shell stopped while the visitor login is up: every second
// its processes are ended, until a second finds none left. The shell is started
// again when the workstation is handed over (a session, a staff session, a
// workshop) or the client quits. Which processes make the shell and how it is
// started are local settings; a workstation with no shell has nothing to do.
class DesktopLock : public Duty {
    Q_OBJECT

public:
    DesktopLock(const platform::Platform &platform, KioskWindow &window, QObject *parent = nullptr);

    void tick() override;
    // Ends every process of the shell; with none left the lock stops looking.
    void stop_shell();
    // Starts the shell when none of its processes runs.
    void ensure_shell_running();

private:
    const platform::Platform &platform_;
    KioskWindow &window_;
};
