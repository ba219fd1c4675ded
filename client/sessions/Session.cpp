#include "client/sessions/Session.h"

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

ReservationClose Session::close_for_setup() const {
    return {id_resa_, 0, ReservationStatus::uncharged};
}
