/*
 * Runs a workshop booked on the workstation. start_workshop tells the session keeper, unlocks the
 * desktop, withdraws the window and starts the one-second duty. Each tick then asks the database
 * worker whether the workshop was closed, and ends it on a yes by bringing the window back and
 * ending the session.
 */
#include "client/sessions/WorkshopWatch.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/SessionEnd.h"
#include "client/sessions/SessionKeeper.h"
#include "client/workstation/DesktopLock.h"

WorkshopWatch::WorkshopWatch(Parts parts, QObject *parent) : Duty("Timer5", 1000, parent), parts_(parts) {}

void WorkshopWatch::start_workshop(std::uint32_t id_atelier) {
    parts_.keeper.join_workshop(id_atelier);
    parts_.desktop_lock.stop();
    parts_.desktop_lock.ensure_shell_running();
    parts_.window.set_form_style_normal();
    start();
    parts_.hand_over.withdraw(Mode::workshop, false);
}

void WorkshopWatch::tick() {
    // At most one query is outstanding at a time; with a slow database, ticks are skipped rather
    // than queued.
    if (pending_)
        return;
    pending_ = true;
    parts_.worker.run(
        this,
        [queries = parts_.queries, id_atelier = parts_.keeper.session().id_atelier()](Database &db) {
            return queries->workshop_closed(db, id_atelier);
        },
        [this, asked_at = parts_.epoch.token()](const Outcome<bool> &closed) {
            pending_ = false;
            // The workshop ended meanwhile, or a start-up came.
            if (parts_.epoch.is_current(asked_at) && closed.ok() && closed.value())
                end_workshop();
        });
}

void WorkshopWatch::end_workshop() {
    // Stopped first so that no further tick queries a workshop that is being ended.
    stop();
    parts_.hand_over.come_back();
    // No session of a person runs: this writes back what the session holds and
    // goes through the start-up sequence.
    parts_.session_end.end_session();
}
