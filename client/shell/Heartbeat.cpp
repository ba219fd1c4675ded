// The heartbeat that tells the web application the workstation is alive, and
// the keeper of the tray icon during staff sessions and workshops.
#include "client/shell/Tlogiciel.h"

#include "client/database/DateTexts.h"
#include "client/shell/TrayIcon.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

void Tlogiciel::Timer3Timer() {
    Acces_bdd &db = state.acces_bdd;
    db.connect();
    const QDateTime now = platform_.clock->now();
    db.write("UPDATE `tab_computer` SET `date_lastetat_computer`='%s', `lastetat_computer`='%lu' WHERE "
             "`id_computer`='%d' ;",
             date_text(now.date()), seconds_since_midnight(now.time()), state.id_computer);
    db.disconnect();
}

void Tlogiciel::Timer4Timer() {
    if (!tray_icon->is_shown())
        tray_icon->show();
}
