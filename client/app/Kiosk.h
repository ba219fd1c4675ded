#pragma once

#include "client/frame/WindowMode.h"

#include <QObject>
#include <QPalette>

#include <memory>

class Announcer;
class ChargeKeeper;
class LockChords;
class LockView;
class SpokenMessageBoxes;
class CounterStrip;
class DatabaseRetry;
class HandOver;
class Login;
class ReservationPoll;
class ScreenLock;
class WorkshopWatch;
class SessionEnd;
class SessionQueries;
class SessionStart;
class SessionTick;
class StaffScreen;
class SurveyScreen;
class DatabaseWorker;
class DesktopLock;
class Heartbeat;
class KioskWindow;
class LoginScreen;
class ModeKeeper;
class PowerActions;
class Registration;
class RegistrationScreen;
class Setup;
class SetupScreen;
class StartUp;
class StateEpoch;
class TrayIcon;
class TrayKeeper;
class UpdateCheck;
class VisitorCleanup;
class WaitingScreen;
class Session;
class SessionKeeper;
class WorkstationState;

namespace platform {
class CommandWorker;
class MessageBoxes;
struct Platform;
} // namespace platform

namespace widgets {
class FocusRing;
}

// The client put together: the window with its screens, the duties, the
// start-up and the database worker, wired to one another. It lives as long as
// the program; the window shows the waiting screen from the start. The duties,
// the workers and the client's logic are its children, the screens and the
// tray icon the window's, so that each can be found by its type and every
// timer and control by its name.
class Kiosk : public QObject {
    Q_OBJECT

public:
    explicit Kiosk(platform::Platform &platform, QObject *parent = nullptr);
    ~Kiosk() override;

    KioskWindow &window() { return *window_; }

private:
    // The tests read the state the parts share through a probe of their own.
    friend struct KioskProbe;

    static constexpr int focus_ring_thickness = 3;

    // The 900 x 400 waiting window with its progress bar, the update check running.
    void show_waiting_screen();
    // The mode keeper's screens and duties.
    void give_modes_their_parts();

    void build_screens();
    // The espace's look, the names read out and the focus ring.
    void build_look();
    // The scale of the screens that a window mode shows.
    void apply_scale(WindowMode mode);
    void build_sessions();
    void wire();

    // Speech and the visitor's choices of text size and contrast: the
    // announcer first, so that every message box is read.
    void build_speech();
    void wire_accessibility();
    // The window's contrast and the full-screen screens' scale as the visitor chose them.
    void show_lock_view();

    platform::Platform &platform_;
    Announcer *announcer_;
    std::unique_ptr<SpokenMessageBoxes> spoken_messages_;
    platform::MessageBoxes *shown_messages_ = nullptr;
    std::unique_ptr<LockView> lock_view_;
    LockChords *lock_chords_ = nullptr;
    QPalette base_palette_;
    DatabaseWorker *worker_;
    platform::CommandWorker *commands_;
    std::unique_ptr<KioskWindow> window_;
    // The one owner of what the window shows and which duties run.
    ModeKeeper *modes_;
    WaitingScreen *waiting_screen_;
    LoginScreen *login_screen_;
    SetupScreen *setup_screen_;
    SurveyScreen *survey_screen_;
    CounterStrip *counter_strip_;
    StaffScreen *staff_screen_;
    RegistrationScreen *registration_screen_;
    TrayIcon *tray_icon_;
    // Written by the start-up, read by the duties and screens that need it.
    std::unique_ptr<WorkstationState> state_;
    std::unique_ptr<ChargeKeeper> charges_;
    std::shared_ptr<const SessionQueries> session_queries_;
    std::unique_ptr<StateEpoch> epoch_;
    // The session's one writer; the parts told what happens to it hold it.
    std::unique_ptr<SessionKeeper> session_;
    Heartbeat *heartbeat_;
    DesktopLock *desktop_lock_;
    VisitorCleanup *visitor_cleanup_;
    TrayKeeper *tray_keeper_;
    DatabaseRetry *database_retry_;
    UpdateCheck *update_check_;
    PowerActions *power_actions_;
    StartUp *start_up_;
    HandOver *hand_over_;
    Setup *setup_;
    SessionTick *session_tick_;
    SessionStart *session_start_;
    SessionEnd *session_end_;
    Login *login_;
    ReservationPoll *reservation_poll_;
    WorkshopWatch *workshop_watch_;
    ScreenLock *screen_lock_;
    Registration *registration_;
    // Whether the first visitor login has looked for an open session yet.
    bool first_login_polled_ = false;
    widgets::FocusRing *focus_ring_;
};
