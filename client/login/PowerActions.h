#pragma once

#include <QObject>
#include <QString>

class DesktopLock;
class KioskWindow;
class LoginScreen;
class ModeKeeper;

namespace platform {
class CommandWorker;
struct Platform;
} // namespace platform

// What the four hidden buttons of the login screen do: quit the client (the
// workstation's own desktop shell started again first, never a visitor's
// desktop), or shut down, restart or log off the
// workstation with the commands of the local settings, after which the client
// closes whether or not the command succeeded. A command runs on the command
// worker; meanwhile the window shows that it waits and the buttons are off.
class PowerActions : public QObject {
    Q_OBJECT

public:
    PowerActions(const platform::Platform &platform, platform::CommandWorker &commands, KioskWindow &window,
                 ModeKeeper &modes, LoginScreen &login_screen, DesktopLock &desktop_lock,
                 QObject *parent = nullptr);

    void quit_client();
    void power_off();
    void reboot();
    void log_off();

private:
    void run_power_command(const QString &command);
    void close_window();

    const platform::Platform &platform_;
    platform::CommandWorker &commands_;
    KioskWindow &window_;
    ModeKeeper &modes_;
    LoginScreen &login_screen_;
    DesktopLock &desktop_lock_;
    bool running_ = false;
};
