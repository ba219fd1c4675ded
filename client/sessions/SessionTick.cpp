#include "client/sessions/SessionTick.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/SessionKeeper.h"
#include "client/workstation/WorkstationState.h"
#include "platform/Clock.h"
#include "platform/LocalSettings.h"

#include <algorithm>

namespace {

// A beat that comes a little early still counts the second it was meant for;
// the next one is due a whole second after that second, so nothing drifts.
constexpr std::chrono::milliseconds early_beat{100};

} // namespace

SessionTick::SessionTick(Parts parts, QObject *parent) : Duty("Timer1", 1000, parent), parts_(parts) {
    keep_precise_time();
}

void SessionTick::begin() {
    counted_until_ = parts_.clock.monotonic();
    start();
}

void SessionTick::tick() {
    const Session &s = parts_.keeper.session();
    // Seconds passed while the row was not open are not counted, nor later.
    const std::uint32_t due = seconds_due();
    if (is_closed(s.resa_status_check())) {
        emit session_over();
        return;
    }
    // Any other status than open: nothing is counted until it is open again.
    const std::uint32_t counted_before = s.elapsed_seconds();
    if (s.resa_status_check() == ReservationStatus::open && !count(due))
        return;
    poll_reservation_status(counted_before);
}

std::uint32_t SessionTick::seconds_due() {
    const std::chrono::milliseconds passed = parts_.clock.monotonic() - counted_until_ + early_beat;
    if (passed < std::chrono::seconds(1))
        return 0;
    const auto due = std::chrono::duration_cast<std::chrono::seconds>(passed);
    counted_until_ += due;
    return static_cast<std::uint32_t>(due.count());
}

bool SessionTick::count(std::uint32_t seconds) {
    std::optional<std::uint32_t> shown;
    for (std::uint32_t second = 0; second < seconds; ++second)
        if (!count_second(shown))
            return false;
    if (shown)
        parts_.counter_strip.show_seconds(*shown, parts_.window.width());
    return true;
}

bool SessionTick::count_second(std::optional<std::uint32_t> &shown) {
    const Session &s = parts_.keeper.session();
    const SpaceSettings &settings = parts_.state.settings();
    const bool automatic_end = settings.deconnexion_auto_logiciel;
    const bool counting_down = settings.affichage_temps_logiciel && !s.unlimited_credit();
    std::uint32_t seconds_left = 0;
    if (counting_down) {
        if (s.remaining_seconds() == 0) {
            if (automatic_end) {
                emit session_over();
                return false;
            }
            // Past the limit the count-down stays at 0 rather than wrapping round.
            shown = 0;
        } else {
            shown = s.remaining_seconds();
        }
        // What is left once this second is counted, and this second.
        seconds_left = std::max<std::uint32_t>(s.remaining_seconds(), 1);
    } else {
        if (s.elapsed_seconds() == s.remaining_seconds() && !s.unlimited_credit()) {
            if (automatic_end) {
                emit session_over();
                return false;
            }
        } else {
            shown = s.elapsed_seconds();
        }
        seconds_left =
            s.remaining_seconds() > s.elapsed_seconds() ? s.remaining_seconds() - s.elapsed_seconds() : 0;
    }
    parts_.keeper.count_second(counting_down);
    if (automatic_end && !s.unlimited_credit())
        warn_before_the_end(seconds_left);
    return true;
}

void SessionTick::warn_before_the_end(std::uint32_t seconds_left) {
    for (const int minutes : {parts_.settings.first_warning_minutes, parts_.settings.last_warning_minutes}) {
        if (minutes > 0 && seconds_left == static_cast<std::uint32_t>(minutes) * 60) {
            // In sight, but the keyboard stays where the visitor works: a key
            // meant for their program never reaches the strip.
            parts_.counter_strip.show_end_notice(minutes);
            parts_.window.raise();
            emit end_warned(minutes);
        }
    }
}

void SessionTick::poll_reservation_status(std::uint32_t counted_before) {
    if (pending_)
        return;
    const Session &s = parts_.keeper.session();
    if (s.id_resa() == 0 && s.row_key()) {
        open_row(*s.row_key());
        return;
    }
    pending_ = true;
    const StateEpoch::Token asked_at = parts_.epoch.token();
    parts_.worker.run(
        this,
        [queries = parts_.queries, id_user = s.id_user(), id_resa = s.id_resa()](Database &db) {
            return queries->poll_reservation_status(db, id_user, id_resa);
        },
        [this, asked_at, counted_before](const Outcome<std::optional<ReservationStatus>> &status) {
            pending_ = false;
            // An answer about a session that has ended since, or no answer:
            // the status last known stays.
            if (!parts_.epoch.is_current(asked_at) || !status.ok() || !status.value())
                return;
            // The status read comes before this tick's count.
            parts_.keeper.read_reservation_status(*status.value(), counted_before);
            if (is_closed(*status.value()))
                emit session_over();
        });
}

void SessionTick::open_row(const ReservationKey &key) {
    pending_ = true;
    const StateEpoch::Token asked_at = parts_.epoch.token();
    const KeyedRow to_open{key, parts_.keeper.session().duree_resa(), ReservationStatus::open, true};
    parts_.worker.run(
        this,
        [queries = parts_.queries, to_open](Database &db) {
            return queries->open_keyed_row(db, to_open.key, to_open.duree_resa);
        },
        [this, asked_at, to_open](const Outcome<OpenedRow> &opened) {
            pending_ = false;
            if (!opened.ok() || !opened->id_resa)
                return;
            for (const ReservationClose &close : opened->unwritten)
                parts_.charges.keep(close);
            // The row is there: the journal no longer needs to open it; a
            // session ended meanwhile closes it by its key.
            parts_.charges.forget(to_open);
            if (parts_.epoch.is_current(asked_at))
                parts_.keeper.find_row(*opened->id_resa);
        });
}

void SessionTick::stop_watching() {
    stop();
    pending_ = false;
}
