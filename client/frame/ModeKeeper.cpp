/*
 * Changes the workstation's mode as one step. Each entry point looks up the mode's row and checks
 * its gate, then apply() records the mode, starts and stops the registered duties, places and
 * titles the window, and shows the mode's screen. The hand-over taken by offer_login is the state
 * the gates share: enter keeps it for the login's own screens and drops it for any other mode, and
 * withdraw drops it too. Screens and duties are registered first with add_screen and add_duty; a
 * role left unregistered is skipped by the duties, and for a screen it hides every screen.
 */
#include "client/frame/ModeKeeper.h"

#include "client/frame/Duty.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/WaitingScreen.h"

#include <QDebug>

#include <stdexcept>

ModeKeeper::ModeKeeper(KioskWindow &window, WaitingScreen &waiting_screen, QObject *parent)
    : QObject(parent), window_(window), waiting_screen_(waiting_screen) {
    screens_[static_cast<std::size_t>(ModeScreen::waiting)] = &waiting_screen_;
}

void ModeKeeper::add_screen(ModeScreen role, QWidget &screen) {
    screens_.at(static_cast<std::size_t>(role)) = &screen;
}

void ModeKeeper::add_duty(DutyRole role, Duty &duty) {
    duties_.at(static_cast<std::size_t>(role)) = &duty;
}

bool ModeKeeper::enter(Mode mode) {
    const ModeRow &row = mode_row(mode);
    switch (row.gate) {
    case ModeGate::clean_hand_over:
        qWarning().noquote() << "No login is put up without a clean hand-over:" << row.name << "refused";
        return false;
    case ModeGate::login_offered:
        if (!hand_over_) {
            qWarning().noquote() << "No login is offered any more:" << row.name << "refused";
            return false;
        }
        break;
    case ModeGate::none:
        // The workstation goes elsewhere: the login's hand-over is spent.
        hand_over_.reset();
        break;
    }
    apply(row, true);
    return true;
}

void ModeKeeper::offer_login(Mode mode, CleanHandOver hand_over) {
    const ModeRow &row = mode_row(mode);
    if (row.gate != ModeGate::clean_hand_over)
        throw std::logic_error(std::string(row.name) + " offers no login");
    hand_over_ = std::move(hand_over);
    // Recorded so that return_to_login goes back to this same login, for instance staff_login,
    // rather than to the visitor_login it starts at.
    login_mode_ = mode;
    apply(row, true);
}

bool ModeKeeper::return_to_login() {
    if (!hand_over_)
        return false;
    // What the login's screens stopped stays stopped: nothing starts again.
    apply(mode_row(login_mode_), true, false);
    return true;
}

void ModeKeeper::withdraw(Mode mode) {
    const ModeRow &row = mode_row(mode);
    if (row.gate != ModeGate::none)
        throw std::logic_error(std::string(row.name) + " is no mode to withdraw to");
    hand_over_.reset();
    // With place_window false, the mode and duties change while the window, its title and its
    // screen stay as they are.
    apply(row, false);
}

void ModeKeeper::apply(const ModeRow &row, bool place_window, bool start_duties) {
    mode_ = row.mode;
    set_duties(row, start_duties);
    if (place_window) {
        if (row.window)
            window_.set_window_mode(*row.window);
        if (row.title)
            window_.setWindowTitle(QString::fromUtf8(row.title));
        show(row.screen, row.mode == Mode::unavailable);
    }
    // Emitted last, so a listener already finds the new mode, duties, window and screen in place.
    emit mode_entered(row.mode);
}

void ModeKeeper::set_duties(const ModeRow &row, bool start_duties) {
    for (std::size_t role = 0; role < duties_.size(); ++role) {
        Duty *duty = duties_[role];
        const DutySet bit = duty_bit(static_cast<DutyRole>(role));
        if (!duty)
            continue;
        // Example: visitor_login starts heartbeat, desktop_lock and reservation_poll. Entering
        // survey, which keeps only the first two, stops reservation_poll. return_to_login then
        // passes start_duties false, so the first two run on untouched and reservation_poll stays
        // stopped.
        if ((row.started & bit) && start_duties)
            duty->start();
        else if (!((row.started | row.kept) & bit))
            duty->stop();
    }
}

void ModeKeeper::show(ModeScreen role, bool unavailable) {
    // The notice goes with the mode, not with the screen's last use.
    waiting_screen_.set_unavailable(role == ModeScreen::waiting && unavailable);
    QWidget *screen = screens_[static_cast<std::size_t>(role)];
    if (screen)
        window_.show_screen(screen);
    else
        window_.hide_screens();
}
