/*
 * Turns each event reported by the start-up, login, session start, tick and workshop watch into
 * the values of the one Session it owns. It writes Session's private fields as its friend, and
 * everyone else reads them through session(). A session is reset by start_over, given an account
 * and credit, put on a row, and then counted one second at a time.
 */
#include "client/sessions/SessionKeeper.h"

#include "client/plans/TimeCredit.h"
#include "client/sessions/PickUpQueries.h"

void SessionKeeper::start_over() {
    // Copied before the reset, since the next line overwrites session_.
    const Session last = session_;
    session_ = Session();
    session_.account_.nom_user = last.account_.nom_user;
    session_.account_.prenom_user = last.account_.prenom_user;
    session_.unlimited_credit_ = last.unlimited_credit_;
}

void SessionKeeper::take_account(const SessionAccount &account) {
    session_.account_ = account;
}

void SessionKeeper::begin_staff(std::optional<std::uint32_t> id_resa) {
    session_.duree_resa_ = Session::staff_duree_resa;
    if (id_resa)
        session_.id_resa_ = *id_resa;
}

bool SessionKeeper::grant_credit(const TimeCredit &credit) {
    set_credit(credit);
    // Unlimited credit starts a session even with zero minutes; 0 minutes without it returns
    // false.
    return session_.credit_minutes_ != 0 || session_.unlimited_credit_;
}

void SessionKeeper::begin_visitor(std::optional<std::uint32_t> id_resa,
                                  std::optional<ReservationKey> row_key) {
    if (id_resa)
        session_.id_resa_ = *id_resa;
    else
        session_.row_key_ = row_key;
    // Starts with nothing used and the whole credit as remaining_seconds_.
    start_count(0);
}

void SessionKeeper::find_row(std::uint32_t id_resa) {
    // Only a session still waiting on its key takes the id; a session that already has a row keeps
    // it.
    if (session_.id_resa_ == 0 && session_.row_key_)
        session_.id_resa_ = id_resa;
}

void SessionKeeper::pick_up(const OpenReservation &reservation) {
    session_.account_.id_user = reservation.id_user;
    session_.account_.status_user = AccountKind::visitor;
    session_.id_resa_ = reservation.id_resa;
    set_credit(reservation.credit);
    start_count(reservation.elapsed_seconds);
}

void SessionKeeper::join_workshop(std::uint32_t id_atelier) {
    session_.id_atelier_ = id_atelier;
}

void SessionKeeper::count_second(bool counting_down) {
    if (counting_down && session_.remaining_seconds_ > 0)
        --session_.remaining_seconds_;
    ++session_.elapsed_seconds_;
}

void SessionKeeper::read_reservation_status(ReservationStatus status, std::uint32_t counted_when_asked) {
    session_.resa_status_check_ = status;
    // Only a closed row rewinds the count. Asked at 600 seconds and answered at 603, the row is
    // charged for 600.
    if (is_closed(status))
        session_.elapsed_seconds_ = counted_when_asked;
}

void SessionKeeper::set_credit(const TimeCredit &credit) {
    session_.credit_minutes_ = credit.credit_minutes;
    session_.unlimited_credit_ = credit.unlimited_credit;
}

void SessionKeeper::start_count(std::uint32_t elapsed_seconds) {
    // 30 minutes of credit gives 1800 seconds remaining.
    session_.remaining_seconds_ = static_cast<std::uint32_t>(session_.credit_minutes_) * 60;
    session_.elapsed_seconds_ = elapsed_seconds;
}
