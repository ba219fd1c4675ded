/*
 * Starts a visitor session after the survey is validated, or at once on a row opened elsewhere.
 * start_session sends work to the database worker to open the reservation row, give way to an
 * earlier row of the same account, and record the ticked purposes. When the answer returns on this
 * thread, it is handled in one of three ways: the row is closed as unused in the charge journal,
 * account_in_use is emitted, or the keeper begins the count and the desktop is unlocked. An epoch
 * token taken before the work is queued tells whether the answer still belongs to the session that
 * asked.
 */
#include "client/sessions/SessionStart.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/frame/ModeKeeper.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/PickUpQueries.h"
#include "client/sessions/SessionKeeper.h"
#include "client/sessions/SessionTick.h"
#include "client/sessions/SurveyScreen.h"
#include "client/workstation/DesktopLock.h"
#include "client/workstation/WorkstationState.h"
#include "platform/Clock.h"

#include <optional>

SessionStart::SessionStart(Parts parts, QObject *parent) : QObject(parent), parts_(parts) {
    connect(&parts_.survey, &SurveyScreen::validated, this, &SessionStart::start_session);
}

void SessionStart::show_survey() {
    parts_.survey.show_survey();
    parts_.modes.enter(Mode::survey);
}

void SessionStart::start_session() {
    // A second "Valider" while the row is being opened is ignored. pending_ is cleared only when
    // the answer returns.
    if (pending_)
        return;
    pending_ = true;
    parts_.window.set_busy(true);
    parts_.survey.set_waiting(true);
    const Session &s = parts_.keeper.session();
    // Taken before the work is queued, so a start-up or session end during the wait marks the
    // answer as stale.
    const StateEpoch::Token asked_at = parts_.epoch.token();
    const QDateTime now = parts_.clock.now();
    const ReservationKey key = reservation_key(parts_.state.identity().id_computer, s.id_user(), now);
    parts_.worker.run(
        this,
        [queries = parts_.queries, id_computer = key.id_computer, id_user = key.id_user,
         duree_resa = s.duree_resa(), now, purposes = parts_.survey.take_ticked_purposes()](Database &db) {
            Opened opened;
            opened.row = queries->open_reservation(db, id_computer, id_user, duree_resa, now);
            // The same account logged in elsewhere meanwhile, and opened its row first.
            if (opened.row.id_resa) {
                GaveWay gave_way = queries->give_way_to_earlier_row(db, id_user, *opened.row.id_resa);
                opened.gave_way = gave_way.gave_way;
                opened.row.unwritten.insert(opened.row.unwritten.end(), gave_way.unwritten.begin(),
                                            gave_way.unwritten.end());
            }
            // An account that gave way to its earlier row records no purposes.
            if (opened.gave_way)
                return opened;
            for (const QString &purpose : purposes)
                queries->record_purpose(db, purpose, id_user, now.date());
            return opened;
        },
        [this, asked_at, key, duree_resa = s.duree_resa()](const Outcome<Opened> &opened) {
            pending_ = false;
            parts_.window.set_busy(false);
            parts_.survey.set_waiting(false);
            // Closes of unused copies that could not be written: kept, whatever comes next.
            if (opened.ok())
                for (const ReservationClose &close : opened->row.unwritten)
                    parts_.charges.keep(close);
            // A start-up or the end of the session came first.
            if (!parts_.epoch.is_current(asked_at)) {
                keep_unused_row(opened, key);
                return;
            }
            if (opened.ok() && opened->gave_way) {
                emit account_in_use();
                return;
            }
            // A failed outcome and a row opened without an id both leave no id here.
            const std::optional<std::uint32_t> id_resa = opened.ok() ? opened->row.id_resa : std::nullopt;
            // A row that could not be opened, or whose INSERT may still land:
            // the session runs all the same, its row kept to be opened.
            if (!id_resa)
                parts_.charges.keep(KeyedRow{key, duree_resa, ReservationStatus::open, true});
            show_counter_strip(id_resa, key);
        });
}

void SessionStart::keep_unused_row(const Outcome<Opened> &opened, const ReservationKey &key) {
    // A row that gave way gets nothing more here. The closes its give-way could not write were
    // already kept by the caller.
    if (opened.ok() && opened->gave_way)
        return;
    // A known id is closed by that id with 0 minutes, uncharged. Otherwise it is closed by its
    // key, in case the INSERT landed anyway.
    if (opened.ok() && opened->row.id_resa)
        parts_.charges.keep(ReservationClose{*opened->row.id_resa, 0, ReservationStatus::uncharged});
    else
        parts_.charges.keep(KeyedRow{key, 0, ReservationStatus::uncharged, false});
}

void SessionStart::show_counter_strip(std::optional<std::uint32_t> id_resa, const ReservationKey &key) {
    // The key is passed even when there is an id; begin_visitor keeps it only when the id is
    // missing.
    parts_.keeper.begin_visitor(id_resa, key);
    unlock_with_counter_strip();
    const Session &s = parts_.keeper.session();
    parts_.counter_strip.start(s.nom_user(), s.prenom_user(), parts_.window.width());
}

void SessionStart::start_reserved_session(const OpenReservation &reservation) {
    // The row supplies the account, the credit, and the seconds already used, so the count resumes
    // from the row's start.
    parts_.keeper.pick_up(reservation);
    unlock_with_counter_strip();
    // The name of whoever had the workstation before is not shown.
    parts_.counter_strip.start_without_name(parts_.window.width());
}

void SessionStart::unlock_with_counter_strip() {
    parts_.session_tick.begin();
    // The login's lock and poll stop with it.
    parts_.modes.enter(Mode::session);
    parts_.desktop_lock.ensure_shell_running();
    parts_.window.set_form_style_normal();
}
