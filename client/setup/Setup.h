#pragma once

#include "client/database/ScreenWork.h"
#include "client/setup/WorkstationRecords.h"

#include <QObject>
#include <QString>

#include <cstdint>

class ChargeKeeper;
class DatabaseWorker;
class HandOver;
class KioskWindow;
class ModeKeeper;
class SetupScreen;
class StateEpoch;
class WorkstationState;
struct DbConfig;
class Session;

namespace platform {
struct Platform;
}

// The French refusal of the first typed database setting that the
// configuration file could not hold as it is (too long, or a character outside
// printable ASCII); empty when all four can be stored.
QString refusal_of_db_settings(const DbConfig &typed);

// What the set-up screen does: its fill in three variants (a configured
// workstation, no database, a new workstation), the name list and the espace
// of the picked name, the MAC help, "Valider" and "Installer plus tard", and
// the tray's "Paramètres", which ends a staff session to reconfigure the
// workstation. The database and system look-ups run on the worker; while they
// do, the screen waits, and an answer that comes back after the screen was
// filled again or left is dropped.
class Setup : public QObject {
    Q_OBJECT

public:
    struct Parts {
        const platform::Platform &platform;
        DatabaseWorker &worker;
        KioskWindow &window;
        ModeKeeper &modes;
        SetupScreen &screen;
        const WorkstationState &state;
        const Session &session; // read to close a staff session's row
        HandOver &hand_over;
        ChargeKeeper &charges;
        StateEpoch &epoch;
    };

    // What "Valider" gave: whether the database file was written, and what
    // binding the row gave.
    struct Validation {
        bool written = false;
        SetupResult result = SetupResult::update_failed;
    };

    explicit Setup(Parts parts, QObject *parent = nullptr);

    // Fills the screen for what the last start-up found: configured when the
    // workstation's row is bound, else without database or new.
    void fill_setup_screen();
    // The tray's (or the small window's) "Paramètres" during a staff session.
    void open_settings();
    // A staff login on the set-up path: the set-up screen, filled.
    void open_after_staff_login();

signals:
    // The new settings are bound: the workstation starts up again with them.
    void start_up_requested();
    // "Paramètres" ended the staff session: the set-up screen is to come back
    // over it, with the staff-only login for whatever follows.
    void reopening_setup_screen();

private:
    // The screen waits while its work runs.
    void show_waiting();
    // A person's action: not while other work of the screen runs.
    bool busy() const { return work_.pending(); }

    void pick_name(const QString &nom_computer);
    void pick_mac(const QString &adresse_mac);
    void refresh_names();
    void show_mac_help();
    void install_later();
    void validate();
    void conclude(const Validation &validation);
    void close_staff_reservation();

    Parts parts_;
    // Its answers are dropped once the screen was filled again or left.
    ScreenWork work_;
};
