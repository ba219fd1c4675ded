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
struct WorkstationIdentity;
class WorkstationState;

namespace platform {
class CommandWorker;
class MessageBoxes;
class FocusRing;
struct Platform;
} // namespace platform

// The client put together: the window with its screens, the duties, the
// start-up and the database worker, wired to one another. It lives as long as
// the program; the window shows the waiting screen from the start. The duties
// are its children, so their timers can be found by their names.
class Kiosk : public QObject {
    Q_OBJECT

public:
    explicit Kiosk(platform::Platform &platform, QObject *parent = nullptr);
    ~Kiosk() override;

    // The 900 x 400 waiting window with its progress bar, the update check running.
    void show_waiting_screen();

    DatabaseWorker &worker() { return *worker_; }
    platform::CommandWorker &commands() { return *commands_; }
    KioskWindow &window() { return *window_; }
    WaitingScreen &waiting_screen() { return *waiting_screen_; }
    LoginScreen &login_screen() { return *login_screen_; }
    SetupScreen &setup_screen() { return *setup_screen_; }
    Setup &setup() { return *setup_; }
    SurveyScreen &survey_screen() { return *survey_screen_; }
    CounterStrip &counter_strip() { return *counter_strip_; }
    StaffScreen &staff_screen() { return *staff_screen_; }
    RegistrationScreen &registration_screen() { return *registration_screen_; }
    TrayIcon &tray_icon() { return *tray_icon_; }
    Heartbeat &heartbeat() { return *heartbeat_; }
    DesktopLock &desktop_lock() { return *desktop_lock_; }
    VisitorCleanup &visitor_cleanup() { return *visitor_cleanup_; }
    TrayKeeper &tray_keeper() { return *tray_keeper_; }
    DatabaseRetry &database_retry() { return *database_retry_; }
    UpdateCheck &update_check() { return *update_check_; }
    PowerActions &power_actions() { return *power_actions_; }
    StartUp &start_up() { return *start_up_; }
    HandOver &hand_over() { return *hand_over_; }
    SessionTick &session_tick() { return *session_tick_; }
    SessionStart &session_start() { return *session_start_; }
    SessionEnd &session_end() { return *session_end_; }
    Login &login() { return *login_; }
    ReservationPoll &reservation_poll() { return *reservation_poll_; }
    WorkshopWatch &workshop_watch() { return *workshop_watch_; }
    ScreenLock &screen_lock() { return *screen_lock_; }
    Registration &registration() { return *registration_; }
    const Session &session() const;
    const StateEpoch &epoch() const { return *epoch_; }
    ChargeKeeper &charges() { return *charges_; }
    const WorkstationState &state() const { return *state_; }
    const WorkstationIdentity &identity() const;
    Announcer &announcer() { return *announcer_; }
    const LockView &lock_view() const { return *lock_view_; }

private:
    static constexpr int focus_ring_thickness = 3;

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
    std::unique_ptr<Announcer> announcer_;
    std::unique_ptr<SpokenMessageBoxes> spoken_messages_;
    platform::MessageBoxes *shown_messages_ = nullptr;
    std::unique_ptr<LockView> lock_view_;
    LockChords *lock_chords_ = nullptr;
    QPalette base_palette_;
    std::unique_ptr<DatabaseWorker> worker_;
    std::unique_ptr<platform::CommandWorker> commands_;
    std::unique_ptr<KioskWindow> window_;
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
    platform::FocusRing *focus_ring_;
};
