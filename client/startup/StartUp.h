#pragma once

#include "client/workstation/PendingCharges.h"
#include "client/workstation/WorkstationState.h"

#include <QObject>

class ChargeKeeper;
class CleanHandOver;
class DatabaseWorker;
class KioskWindow;
class LoginScreen;
class ModeKeeper;
class SetupScreen;
class StateEpoch;
class VisitorCleanup;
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
// Every login it puts up is offered for the hand-over of the visitor's
// clean-up, which also hears what the journal still holds; without one the
// clean-up runs first and a new start-up follows it.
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
        ModeKeeper &modes;
        LoginScreen &login_screen;
        SetupScreen &setup_screen;
        WorkstationState &state;         // written here only
        ChargeKeeper &charges;           // replayed by every start-up
        StateEpoch &epoch;               // advanced by every start-up and session end
        VisitorCleanup &visitor_cleanup; // the gate: no login without its hand-over
        SessionKeeper &keeper;           // the session, started over by every start-up
    };


    explicit StartUp(Parts parts, QObject *parent = nullptr);

    void start_up_sequence();
    // The end of a session, whose close is kept by then: the waiting screen
    // shows until the visitor's display is ended, their programs stopped and
    // their home put back, or says the workstation is unavailable while any of
    // it fails; the start-up follows and writes the close.
    void end_session_then_start_up();
    // The set-up screen over a staff session ("Paramètres"): the set-up
    // window, and the staff-only login for whatever follows it.
    void reopen_setup_screen();
    // The visitor's programs could not be stopped under the login: it is
    // taken down, and comes back once the clean-up succeeds.
    void take_login_down();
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
    void apply(const StartUpFindings &found);
    // The set-up path: the staff login when the database answers, else the
    // set-up screen with the retry running.
    void enter_setup_path(bool db_unreachable);
    void show_setup_login(CleanHandOver hand_over);
    void show_staff_login(CleanHandOver hand_over);
    void show_visitor_login(CleanHandOver hand_over, const QString &message, bool message_present);
    // A start-up whose look-ups raised an error: shown once while it repeats.
    void fail(const QString &error);

    Parts parts_;
    bool pending_ = false;
    // What the last start-up found in the charge journal, for the hand-over.
    PendingCharges charges_found_;
    QString last_error_;
};
