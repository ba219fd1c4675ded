#pragma once

#include "client/sessions/AccountKind.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationStatus.h"

#include <QString>

#include <cstdint>
#include <optional>

struct OpenReservation;
struct TimeCredit;

// The account an accepted login found.
struct SessionAccount {
    std::uint32_t id_user = 0;
    AccountKind status_user = AccountKind::none;
    QString nom_user;
    QString prenom_user;
};

// The current visitor or staff session on the workstation, changed only by
// the operations below, each named for what happens to it. The start-up
// resets it; the names of the last account and unlimited_credit are kept
// until the next login.
class Session {
public:
    // Minutes written as the duration of a new reservation row.
    static constexpr std::uint32_t visitor_duree_resa = 90;
    static constexpr std::uint32_t staff_duree_resa = 999;

    // Back to no session, as every start-up leaves it.
    void reset();

    // An accepted login: the session is this account's.
    void take_account(const SessionAccount &account);
    // A staff session, on the row it opened if any; over_visitor_login when
    // the staff logged in on the visitors' login (the desktop was unlocked).
    void begin_staff(std::optional<std::uint32_t> id_resa, bool over_visitor_login);
    // The visitor's credit, as the login computed it; false when nothing is left.
    bool grant_credit(const TimeCredit &credit);
    // The visitor session's count starts, from the whole credit.
    void begin_visitor();
    // The reservation row opened for the session.
    void attach_reservation(std::uint32_t id_resa);
    // A row opened for this workstation from elsewhere: a visitor session on
    // it, counted from the row's start.
    void pick_up(const OpenReservation &reservation);
    // A workshop has the workstation.
    void join_workshop(std::uint32_t id_atelier);

    // One second of the tick: counted up, and down when the credit is shown
    // as time left (never below 0).
    void count_second();
    void count_down_second();
    // The row's status as last read from the database.
    void note_reservation_status(ReservationStatus status) { resa_status_check_ = status; }
    // A row found closed from outside: charged with the seconds counted until
    // the question was asked, not those counted since.
    void charge_until(std::uint32_t elapsed_seconds) { elapsed_seconds_ = elapsed_seconds; }

    // The end of the session: the values its reservation row is closed with.
    // A visitor is charged the minutes begun, staff nothing; an account of
    // any other kind keeps the seconds counted as the row's duration.
    ReservationClose close() const;
    // The tray's "Paramètres" ends a staff session: its row closed, uncharged.
    ReservationClose close_for_setup() const;

    std::uint32_t id_user() const { return account_.id_user; }
    AccountKind status_user() const { return account_.status_user; }
    const QString &nom_user() const { return account_.nom_user; }
    const QString &prenom_user() const { return account_.prenom_user; }
    bool staff_session_open() const { return staff_session_open_; }
    std::uint32_t id_resa() const { return id_resa_; }
    std::uint32_t duree_resa() const { return duree_resa_; }
    std::uint32_t elapsed_seconds() const { return elapsed_seconds_; }
    std::uint32_t remaining_seconds() const { return remaining_seconds_; }
    std::int32_t credit_minutes() const { return credit_minutes_; }
    bool unlimited_credit() const { return unlimited_credit_; }
    ReservationStatus resa_status_check() const { return resa_status_check_; }
    std::uint32_t id_atelier() const { return id_atelier_; }

private:
    void set_credit(const TimeCredit &credit);

    SessionAccount account_;
    bool staff_session_open_ = false;
    std::uint32_t id_resa_ = 0;
    std::uint32_t duree_resa_ = visitor_duree_resa;
    std::uint32_t elapsed_seconds_ = 0;
    std::uint32_t remaining_seconds_ = 0;
    std::int32_t credit_minutes_ = 0;
    bool unlimited_credit_ = false;
    ReservationStatus resa_status_check_ = ReservationStatus::open;
    std::uint32_t id_atelier_ = 0;
};

// The minutes charged for a visitor session of that many seconds: every minute
// begun counts, plus one, except that a whole number of hours is charged as it is.
std::uint32_t charged_minutes(std::uint32_t elapsed_seconds);
