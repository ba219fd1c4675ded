#pragma once

#include "client/workstation/WorkstationState.h"

#include <QObject>

#include <cstdint>
#include <vector>

class ChargeKeeper;
class DatabaseRetry;
class DatabaseWorker;
class DesktopLock;
class Duty;
class Heartbeat;
class KioskWindow;
class LoginScreen;
class SetupScreen;
class StateEpoch;
class VisitorCleanup;
class WaitingScreen;
class SessionKeeper;
struct StartUpFindings;

namespace platform {
struct Platform;
}

// The way into, and back to, the resting state: identify the workstation and
// put up the login screen that fits it (full-screen for visitors, staff-only
// for staff), or the set-up path when anything fails: a staff login leading to
// the set-up screen, or, with the database out of reach or its data unusable,
// the set-up screen with the database retry running. The closes kept by the
// sessions' ends are written first; while one cannot be written, the
// database counts as out of reach: a login over a row still open would let
// the pick-up give the next person the last one's account.
//
// The look-ups run on the database worker; meanwhile no screen is shown. A
// start-up asked for again while one is pending supersedes it.
class StartUp : public QObject {
    Q_OBJECT

public:
    // What the start-up works with; it owns none of it.
    struct Parts {
        platform::Platform &platform;
        DatabaseWorker &worker;
        KioskWindow &window;
        LoginScreen &login_screen;
        WaitingScreen &waiting_screen;
        SetupScreen &setup_screen;
        WorkstationState &state; // written here only
        ChargeKeeper &charges;   // replayed by every start-up
        StateEpoch &epoch;       // advanced by every start-up and session end
        Heartbeat &heartbeat;
        DesktopLock &desktop_lock;
        VisitorCleanup &visitor_cleanup; // no visitor login until the workstation is clean
        DatabaseRetry &database_retry;
        SessionKeeper &keeper; // the session, started over by every start-up
    };


    explicit StartUp(Parts parts, QObject *parent = nullptr);

    // Another duty that each start-up stops; whoever needs it starts it again.
    void stop_at_start_up(Duty *duty) { other_duties_.push_back(duty); }
    // A duty of the visitor login, started with it (and stopped by each start-up).
    void start_on_visitor_login(Duty *duty) {
        stop_at_start_up(duty);
        visitor_login_duties_.push_back(duty);
    }

    void start_up_sequence();
    // The end of a session, whose close is kept by then: the waiting screen
    // shows until the visitor's display is ended, their programs stopped and
    // their home put back, or says the workstation is unavailable while any of
    // it fails; the start-up follows and writes the close.
    void end_session_then_start_up();
    // The set-up screen over a staff session ("Paramètres"): the set-up
    // window, and the staff-only login for whatever follows it.
    void reopen_setup_screen();
    // An accepted staff login leaves the staff-only login screen.
    void leave_staff_only_login() { parts_.state.leave_staff_only_login(); }
    // True while the look-ups of a start-up are running.
    bool pending() const { return pending_; }

signals:
    // A start-up has put up its screen (or none, for a workstation of unknown usage).
    void finished();
    // The set-up screen is up with the database out of reach, to be filled.
    void setup_screen_opened();

private:
    void reset();
    void stop_duties();
    void apply(const StartUpFindings &found);
    // The set-up path: the staff login when the database answers, else the
    // set-up screen with the retry running.
    void enter_setup_path(bool db_unreachable);
    void enter_setup_window();
    void show_setup_login();
    void show_setup_offline();
    void show_staff_login();
    void show_visitor_login(const QString &message, bool message_present);
    // A visitor login is due on a workstation not yet clean: the waiting screen
    // until the clean-up succeeds and a new start-up puts the login up.
    void wait_for_cleanup();
    void show_staff_only_login();
    // A start-up whose look-ups raised an error: shown once while it repeats.
    void fail(const QString &error);

    Parts parts_;
    std::vector<Duty *> other_duties_;
    std::vector<Duty *> visitor_login_duties_;
    bool pending_ = false;
    QString last_error_;
};
