/*
 * Records the workstation's liveness in its database row, with the write run on the database
 * worker so the timer's thread never waits on the server.
 */
#include "client/workstation/Heartbeat.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/DateTexts.h"
#include "client/workstation/WorkstationIdentity.h"
#include "platform/Clock.h"

void write_heartbeat(Database &db, std::uint32_t id_computer, const QDateTime &now) {
    const ScopedConnection connection(db);
    db.write("UPDATE `tab_computer` SET `date_lastetat_computer`='%s', `lastetat_computer`='%lu' WHERE "
             "`id_computer`='%d' ;",
             date_text(now.date()), seconds_since_midnight(now.time()), id_computer);
}

Heartbeat::Heartbeat(DatabaseWorker &worker, const platform::Clock &clock,
                     const WorkstationIdentity &identity, QObject *parent)
    : Duty("Timer3", 5000, parent), worker_(worker), clock_(clock), identity_(identity) {}

void Heartbeat::send() {
    if (pending_)
        return;
    // Cleared only in the completion callback, so ticks that come while a write is outstanding are
    // dropped, not stacked.
    pending_ = true;
    worker_.run(
        this,
        [id_computer = identity_.id_computer, now = clock_.now()](Database &db) {
            write_heartbeat(db, id_computer, now);
        },
        [this](const auto &) { pending_ = false; });
}
