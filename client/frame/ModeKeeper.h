#pragma once

#include "client/frame/CleanHandOver.h"
#include "client/frame/WorkstationMode.h"

#include <QObject>

#include <array>
#include <optional>

class Duty;
class KioskWindow;
class QWidget;
class WaitingScreen;

// The one owner of the workstation's mode: the screen shown, the window's
// place and size, its title and the running duties change together here, and
// nowhere else, as the mode table says. A login is put up only in exchange
// for a CleanHandOver; the hand-over is held while the login, or a screen
// reached from it (the survey, the registration form), is up, and given up as
// soon as the workstation goes to anyone or anything else.
class ModeKeeper : public QObject {
    Q_OBJECT

public:
    ModeKeeper(KioskWindow &window, WaitingScreen &waiting_screen, QObject *parent = nullptr);

    void add_screen(ModeScreen role, QWidget &screen);
    void add_duty(DutyRole role, Duty &duty);

    // A mode that offers no login. false, and nothing changes, for a login
    // mode, or a screen of the login's with no login offered.
    bool enter(Mode mode);
    // A login mode, for the hand-over that makes it safe.
    void offer_login(Mode mode, CleanHandOver hand_over);
    // Back from a screen of the login's to the login itself, while its
    // hand-over holds; the duties stopped meanwhile stay stopped.
    bool return_to_login();
    // The window goes to the notification area: the mode's duties run, the
    // window is left as it is for the tray to hide.
    void withdraw(Mode mode);

    Mode mode() const { return mode_; }
    // A login, or a screen reached from it, is up for the hand-over it was offered for.
    bool login_offered() const { return hand_over_.has_value(); }

signals:
    void mode_entered(Mode mode);

private:
    static constexpr std::size_t duty_count = 8;

    void apply(const ModeRow &row, bool place_window, bool start_duties = true);
    void set_duties(const ModeRow &row, bool start_duties);
    void show(ModeScreen role, bool unavailable);

    KioskWindow &window_;
    WaitingScreen &waiting_screen_;
    std::array<QWidget *, 8> screens_{};
    std::array<Duty *, duty_count> duties_{};
    Mode mode_ = Mode::starting;
    std::optional<CleanHandOver> hand_over_;
    Mode login_mode_ = Mode::visitor_login;
};
