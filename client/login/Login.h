#pragma once

#include "client/database/StateEpoch.h"
#include "client/login/LoginCheck.h"
#include "client/plans/TimeCredit.h"

#include <QObject>

#include <optional>

class DatabaseWorker;
class DesktopLock;
class Duty;
class HandOver;
class KioskWindow;
class ModeKeeper;
class LoginScreen;
class SessionStart;
class WorkstationState;
class SessionKeeper;

namespace platform {
struct Platform;
}

// What a login leads to, once the database has answered: a refusal with its
// message, the set-up screen, a staff session (the window withdrawn, a
// reservation row open), or a visitor session through the survey or straight
// away when the visitor has time left.
class Login : public QObject {
    Q_OBJECT

public:
    struct Parts {
        const platform::Platform &platform;
        DatabaseWorker &worker;
        KioskWindow &window;
        ModeKeeper &modes;
        LoginScreen &login_screen;
        const WorkstationState &state;
        SessionKeeper &keeper; // told of the account accepted and the session it begins
        SessionStart &session_start;
        DesktopLock &desktop_lock;
        HandOver &hand_over;
        Duty &reservation_poll;
        StateEpoch &epoch;
    };

    explicit Login(Parts parts, QObject *parent = nullptr);

    void log_in(const QString &login, const QString &password);
    bool pending() const { return pending_; }

    // Back to the login screen from the survey's "Retour", without a session.
    void show_login_again();
    // The session's row gave way to the same account's on another workstation.
    void refuse_account_in_use();

signals:
    // A staff account logged in on the set-up path: the set-up screen is to open.
    void setup_requested();
    // A staff account was accepted on the staff-only login, which it leaves.
    void staff_only_login_left();

private:
    // What the worker found for one attempt.
    struct Answer {
        LoginCheck check;
        // The account of an accepted login.
        const SessionAccount &account() const { return std::get<SessionAccount>(check); }
        std::optional<LookUp<TimeCredit>> credit;   // asked for a visitor on the visitor login
        std::optional<std::uint32_t> staff_id_resa; // the row a staff session opened
        // An accepted login took the workstation: the token its answer must find.
        std::optional<StateEpoch::Token> claimed;
        bool superseded = false; // something else took the workstation first: nothing done
    };

    void apply(const Answer &answer);
    void accept_on_staff_only_screen(const Answer &answer);
    void accept_on_visitor_screen(const Answer &answer);
    void start_staff_session(const Answer &answer);
    void start_visitor_session(const TimeCredit &credit);
    // A message box, then both fields emptied and the focus back in the login field.
    void refuse(const QString &message);
    void take_account(const SessionAccount &account);

    Parts parts_;
    bool pending_ = false;
};
