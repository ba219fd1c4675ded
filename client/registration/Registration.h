#pragma once

#include "client/database/LookUp.h"
#include "client/database/ScreenWork.h"

#include <QObject>
#include <QStringList>

class DatabaseWorker;
class KioskWindow;
class ModeKeeper;
class LoginScreen;
class RegistrationScreen;
class StateEpoch;
class WorkstationState;
struct RegistrationStore;

namespace platform {
struct Platform;
}

// Self-registration from the visitor login: the form opened with the cities
// and the plans the espace offers, a chosen plan's details, "Valider" that
// checks and stores the registration, and "Retour" to the login screen. The
// database work runs on the worker; while it waits, the action that asked for
// it cannot be sent again, nor "Retour" pressed. Its screen then gives way only
// to a session or a start-up, which move the state token on: an answer that
// comes back after that is dropped.
class Registration : public QObject {
    Q_OBJECT

public:
    struct Parts {
        const platform::Platform &platform;
        DatabaseWorker &worker;
        KioskWindow &window;
        ModeKeeper &modes;
        LoginScreen &login_screen;
        RegistrationScreen &screen;
        const WorkstationState &state;
        const StateEpoch &epoch;
    };

    explicit Registration(Parts parts, QObject *parent = nullptr);

    // "Inscription" on the login screen.
    void open();
    // "Retour", and the end of a stored registration: the form emptied, the login screen back.
    void back_to_login();
    void choose_plan(const QString &nom_forfait);
    // "Valider".
    void validate();

    // Whether the form, as last opened, asks for a plan.
    bool plans_offered() const { return plans_offered_; }
    bool pending() const { return opening_.pending() || form_work_.pending(); }

private:
    // What the opening reads.
    struct Lists {
        QStringList cities;
        // Failed when they could not be read: the form needs them to say
        // whether a plan is to be chosen.
        LookUp<QStringList> plans;
    };

    void show_form(const Lists &lists);
    void check_and_store();
    void apply(const RegistrationStore &store);
    void show_waiting();

    Parts parts_;
    bool plans_offered_ = false;
    ScreenWork opening_;   // the lists, while the login screen waits
    ScreenWork form_work_; // a plan's details and the store, while the form waits
};
