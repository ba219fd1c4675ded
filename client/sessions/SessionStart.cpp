#include "client/sessions/SessionStart.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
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
    if (pending_)
        return;
    pending_ = true;
    parts_.window.set_busy(true);
    parts_.survey.set_waiting(true);
    const Session &s = parts_.keeper.session();
    const StateEpoch::Token asked_at = parts_.epoch.token();
    parts_.worker.run(
        this,
        [queries = parts_.queries, id_computer = parts_.state.identity().id_computer, id_user = s.id_user(),
         duree_resa = s.duree_resa(), now = parts_.clock.now(),
         purposes = parts_.survey.take_ticked_purposes()](Database &db) {
            Opened opened;
            opened.id_resa = queries->open_reservation(db, id_computer, id_user, duree_resa, now);
            // The same account logged in elsewhere meanwhile, and opened its row first.
            opened.gave_way =
                opened.id_resa && queries->give_way_to_earlier_row(db, id_user, *opened.id_resa);
            if (opened.gave_way)
                return opened;
            for (const QString &purpose : purposes)
                queries->record_purpose(db, purpose, id_user, now.date());
            return opened;
        },
        [this, asked_at](const Outcome<Opened> &opened) {
            pending_ = false;
            parts_.window.set_busy(false);
            parts_.survey.set_waiting(false);
            // A start-up or the end of the session came first.
            if (!parts_.epoch.is_current(asked_at))
                return;
            if (opened.ok() && opened->gave_way) {
                emit account_in_use();
                return;
            }
            // A row that could not be opened leaves id_resa as it was: the session runs all the same.
            show_counter_strip(opened.ok() ? opened->id_resa : std::optional<std::uint32_t>());
        });
}

void SessionStart::show_counter_strip(std::optional<std::uint32_t> id_resa) {
    parts_.keeper.begin_visitor(id_resa);
    unlock_with_counter_strip();
    const Session &s = parts_.keeper.session();
    parts_.counter_strip.start(s.nom_user(), s.prenom_user(), parts_.window.width());
}

void SessionStart::start_reserved_session(const OpenReservation &reservation) {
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
