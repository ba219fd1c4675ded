#include "client/sessions/SessionTick.h"

#include "client/database/DatabaseWorker.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/Session.h"
#include "client/shell/KioskWindow.h"
#include "client/shell/StartUp.h"
#include "platform/LocalSettings.h"

namespace {

bool closed_elsewhere(std::uint32_t status_resa) {
    return status_resa == 1 || status_resa == 2;
}

} // namespace

SessionTick::SessionTick(Parts parts, QObject *parent) : Duty("Timer1", 1000, parent), parts_(parts) {}

void SessionTick::tick() {
    Session &s = parts_.session;
    if (closed_elsewhere(s.resa_status_check)) {
        emit session_over();
        return;
    }
    // Any other status than open: nothing is counted until it is open again.
    const std::uint32_t counted_before = s.elapsed_seconds;
    if (s.resa_status_check == 0 && !count())
        return;
    poll_reservation_status(counted_before);
}

bool SessionTick::count() {
    Session &s = parts_.session;
    const SpaceSettings &settings = parts_.start_up.settings();
    const bool automatic_end = settings.deconnexion_auto_logiciel;
    const int width = parts_.window.width();
    std::uint32_t seconds_left = 0;
    if (settings.affichage_temps_logiciel && !s.unlimited_credit) {
        if (s.remaining_seconds == 0) {
            if (automatic_end) {
                emit session_over();
                return false;
            }
            // Past the limit the count-down stays at 0 rather than wrapping round.
            parts_.counter_strip.show_seconds(0, width);
        } else {
            parts_.counter_strip.show_seconds(s.remaining_seconds, width);
            --s.remaining_seconds;
        }
        seconds_left = s.remaining_seconds + 1;
    } else {
        if (s.elapsed_seconds == s.remaining_seconds && !s.unlimited_credit) {
            if (automatic_end) {
                emit session_over();
                return false;
            }
        } else {
            parts_.counter_strip.show_seconds(s.elapsed_seconds, width);
        }
        seconds_left = s.remaining_seconds > s.elapsed_seconds ? s.remaining_seconds - s.elapsed_seconds : 0;
    }
    ++s.elapsed_seconds;
    if (automatic_end && !s.unlimited_credit)
        warn_before_the_end(seconds_left);
    return true;
}

void SessionTick::warn_before_the_end(std::uint32_t seconds_left) {
    for (const int minutes : {parts_.settings.first_warning_minutes, parts_.settings.last_warning_minutes}) {
        if (minutes > 0 && seconds_left == static_cast<std::uint32_t>(minutes) * 60) {
            parts_.counter_strip.show_end_notice(minutes);
            parts_.window.raise();
            parts_.window.activateWindow();
        }
    }
}

void SessionTick::poll_reservation_status(std::uint32_t counted_before) {
    if (pending_)
        return;
    pending_ = true;
    const Session &s = parts_.session;
    const std::uint64_t watch = watch_;
    parts_.worker.run(
        this,
        [id_user = s.id_user, id_resa = s.id_resa, status = s.resa_status_check](Database &db) mutable {
            ::poll_reservation_status(db, id_user, id_resa, status);
            return status;
        },
        [this, watch, counted_before](const Outcome<std::uint32_t> &status) {
            pending_ = false;
            // An answer about a session that has ended since.
            if (watch != watch_ || !is_running() || !status.ok())
                return;
            parts_.session.resa_status_check = status.value();
            // The status read comes before this tick's count: a row found
            // closed charges the seconds counted until then, not the ones
            // counted since the question was asked.
            if (closed_elsewhere(status.value())) {
                parts_.session.elapsed_seconds = counted_before;
                emit session_over();
            }
        });
}

void SessionTick::stop_watching() {
    stop();
    ++watch_;
    pending_ = false;
}
