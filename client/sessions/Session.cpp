/*
 * Turns a session into the close written for its reservation row, chosen by account kind, and into
 * a journal entry addressed by row id or by key.
 */
#include "client/sessions/Session.h"

// Rounds up to whole minutes, with at least one, except on exact hours: 0 s gives 1, 150 s gives
// 3, 3600 s gives 60.
std::uint32_t charged_minutes(std::uint32_t elapsed_seconds) {
    const std::uint32_t minutes = elapsed_seconds / 60;
    if (minutes == 0)
        return 1;
    return minutes % 60 == 0 ? minutes : minutes + 1;
}

ReservationClose Session::close() const {
    if (account_.status_user == AccountKind::visitor)
        return {id_resa_, charged_minutes(elapsed_seconds_), ReservationStatus::charged};
    if (is_staff(account_.status_user))
        return {id_resa_, 0, ReservationStatus::uncharged};
    return {id_resa_, elapsed_seconds_, ReservationStatus::open};
}

JournalEntry Session::closing_entry() const {
    const ReservationClose by_id = close();
    if (!row_key_)
        return by_id;
    return KeyedRow{*row_key_, by_id.duree_resa, by_id.status_resa, false};
}

ReservationClose Session::close_for_setup() const {
    return {id_resa_, 0, ReservationStatus::uncharged};
}
