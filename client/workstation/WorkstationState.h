#pragma once

#include "client/workstation/SpaceSettings.h"
#include "client/workstation/WorkstationIdentity.h"

// What the last start-up found for the workstation and which login it put up.
// The start-up is the only writer; the screens and duties read it.
struct WorkstationState {
    WorkstationIdentity identity;
    SpaceSettings settings;
    // The workstation's row is not bound, or the database is out of reach:
    // only the set-up path is open.
    bool setup_required = false;
    // On the set-up path: the database was out of reach (or its data unusable).
    bool db_unreachable = false;
    // The login up is the staff-only one (staff workstation or set-up path).
    bool staff_only_login = false;
};
