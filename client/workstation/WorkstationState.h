#pragma once

#include "client/workstation/SpaceSettings.h"
#include "client/workstation/WorkstationIdentity.h"

// What the last start-up found for the workstation and which login it put up.
// The start-up is its only writer, through the steps below; the screens and
// duties read it.
class WorkstationState {
public:
    const WorkstationIdentity &identity() const { return identity_; }
    const SpaceSettings &settings() const { return settings_; }
    // The workstation's row is not bound, or the database is out of reach:
    // only the set-up path is open.
    bool setup_required() const { return setup_required_; }
    // On the set-up path: the database was out of reach (or its data unusable).
    bool db_unreachable() const { return db_unreachable_; }
    // The login up is the staff-only one (staff workstation or set-up path).
    bool staff_only_login() const { return staff_only_login_; }

    // A start-up begins: nothing known of the workstation's row or settings,
    // no login up. The identity's texts stay as last found.
    void start_over() {
        staff_only_login_ = false;
        setup_required_ = false;
        db_unreachable_ = false;
        identity_.id_computer = 0;
        identity_.configurer_kiolan_computer = 0;
        identity_.usage_computer = Usage::not_set;
        settings_ = SpaceSettings();
    }
    // The start-up's look-ups identified the workstation.
    void identify(const WorkstationIdentity &identity, bool setup_required) {
        identity_ = identity;
        setup_required_ = setup_required;
    }
    // The espace's settings were read.
    void read_settings(const SpaceSettings &settings) { settings_ = settings; }
    // The set-up path is taken, with the database out of reach or not.
    void take_setup_path(bool db_unreachable) { db_unreachable_ = db_unreachable; }
    // The set-up window is up: the set-up is required, whatever was found.
    void open_setup_window() { setup_required_ = true; }
    // A login is up: the staff-only one, or the visitors'.
    void put_up_login(bool staff_only) { staff_only_login_ = staff_only; }
    // An accepted staff login left the staff-only login.
    void leave_staff_only_login() { staff_only_login_ = false; }

private:
    WorkstationIdentity identity_;
    SpaceSettings settings_;
    bool setup_required_ = false;
    bool db_unreachable_ = false;
    bool staff_only_login_ = false;
};
