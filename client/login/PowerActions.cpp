/*
 * Carries out the login screen's four hidden-button signals, which the constructor connects here.
 * Quitting needs no command: the desktop shell is restored, the window's form style reset and the
 * closing mode entered before the window closes. The other three read a command from the local
 * settings and hand it to the command worker. While it runs, running_ and the disabled buttons
 * block a second request. When the worker reports back, the window is closed; an empty command
 * closes it at once.
 */
#include "client/login/PowerActions.h"

#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/login/LoginScreen.h"
#include "client/workstation/DesktopLock.h"
#include "platform/CommandInterpreter.h"
#include "platform/CommandWorker.h"
#include "platform/Platform.h"

PowerActions::PowerActions(const platform::Platform &platform, platform::CommandWorker &commands,
                           KioskWindow &window, ModeKeeper &modes, LoginScreen &login_screen,
                           DesktopLock &desktop_lock, QObject *parent)
    : QObject(parent), platform_(platform), commands_(commands), window_(window), modes_(modes),
      login_screen_(login_screen), desktop_lock_(desktop_lock) {
    connect(&login_screen_, &LoginScreen::quit_requested, this, &PowerActions::quit_client);
    connect(&login_screen_, &LoginScreen::power_off_requested, this, &PowerActions::power_off);
    connect(&login_screen_, &LoginScreen::reboot_requested, this, &PowerActions::reboot);
    connect(&login_screen_, &LoginScreen::log_off_requested, this, &PowerActions::log_off);
}

void PowerActions::quit_client() {
    desktop_lock_.restore_shell_on_quit();
    window_.set_form_style_normal();
    modes_.enter(Mode::closing);
    close_window();
}

void PowerActions::power_off() {
    run_power_command(platform_.settings.power_off_command);
}

void PowerActions::reboot() {
    run_power_command(platform_.settings.reboot_command);
}

void PowerActions::log_off() {
    run_power_command(platform_.settings.log_off_command);
}

void PowerActions::run_power_command(const QString &command) {
    // A request that arrives while a command runs is dropped; running_ is cleared only in the
    // completion callback below.
    if (running_)
        return;
    // An empty command closes the client without running anything.
    if (command.isEmpty()) {
        close_window();
        return;
    }
    running_ = true;
    window_.set_busy(true);
    login_screen_.set_power_buttons_enabled(false);
    // The work lambda holds the platform's command interpreter by reference and its own copy of
    // the command text; the completion lambda gets no result, only that the work ended, and undoes
    // the busy state before closing.
    commands_.run(
        this, [&commands = *platform_.commands, command] { commands.run(command); },
        [this](std::monostate) {
            running_ = false;
            window_.set_busy(false);
            login_screen_.set_power_buttons_enabled(true);
            close_window();
        });
}

// allow_close is called before close on every closing path.
void PowerActions::close_window() {
    window_.allow_close();
    window_.close();
}
