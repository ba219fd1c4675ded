#include "client/sessions/Session.h"

#include "client/plans/TimeCredit.h"
#include "client/sessions/PickUpQueries.h"

std::uint32_t charged_minutes(std::uint32_t elapsed_seconds) {
    const std::uint32_t minutes = elapsed_seconds / 60;
    if (minutes == 0)
        return 1;
    return minutes % 60 == 0 ? minutes : minutes + 1;
}

void Session::reset() {
    const SessionAccount last = account_;
    const bool unlimited = unlimited_credit_;
    *this = Session();
    account_.nom_user = last.nom_user;
    account_.prenom_user = last.prenom_user;
    unlimited_credit_ = unlimited;
}

void Session::take_account(const SessionAccount &account) {
    account_ = account;
}

void Session::begin_staff(std::optional<std::uint32_t> id_resa, bool over_visitor_login) {
    if (over_visitor_login)
        staff_session_open_ = true;
    duree_resa_ = staff_duree_resa;
    if (id_resa)
        id_resa_ = *id_resa;
}

bool Session::grant_credit(const TimeCredit &credit) {
    set_credit(credit);
    return credit_minutes_ != 0 || unlimited_credit_;
}

void Session::begin_visitor() {
    remaining_seconds_ = static_cast<std::uint32_t>(credit_minutes_) * 60;
    elapsed_seconds_ = 0;
}

void Session::attach_reservation(std::uint32_t id_resa) {
    id_resa_ = id_resa;
}

void Session::pick_up(const OpenReservation &reservation) {
    account_.id_user = reservation.id_user;
    account_.status_user = AccountKind::visitor;
    id_resa_ = reservation.id_resa;
    set_credit(reservation.credit);
    remaining_seconds_ = static_cast<std::uint32_t>(credit_minutes_) * 60;
    elapsed_seconds_ = reservation.elapsed_seconds;
}

void Session::join_workshop(std::uint32_t id_atelier) {
    id_atelier_ = id_atelier;
}

void Session::count_second() {
    ++elapsed_seconds_;
}

void Session::count_down_second() {
    if (remaining_seconds_ > 0)
        --remaining_seconds_;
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

void Session::set_credit(const TimeCredit &credit) {
    credit_minutes_ = credit.credit_minutes;
    unlimited_credit_ = credit.unlimited_credit;
}
