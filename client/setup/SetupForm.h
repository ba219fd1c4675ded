#pragma once

#include "client/workstation/WorkstationIdentity.h"

#include <QString>

// Whether the set-up screen's last look-up found what it looked for; the next
// one starts from it, since a look-up whose statement fails leaves it as it
// was. The usage's look-up sets it the other way round (a row found leaves
// not_found, no row found), and a fill ends with not_found once the database
// file is read: the look-ups that follow have always started from these.
enum class LastLookUp { found, not_found };

// The working values of the workstation set-up screen.
struct SetupForm {
    // Back to what a new set-up starts from; the texts typed are kept.
    void reset() {
        setup_usage = Usage::not_set;
        setup_usage_read = Usage::not_set;
        setup_query_status = LastLookUp::found;
    }

    Usage setup_usage = Usage::not_set; // the radio checked last: "usager" or "animateur"
    QString setup_mac;
    QString setup_db_password;
    Usage setup_usage_read = Usage::not_set;
    LastLookUp setup_query_status = LastLookUp::found;
    QString setup_nom_computer;
    QString db_name;
    QString db_host;
    QString db_user;
    QString db_password_stored;
};
