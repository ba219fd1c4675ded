#pragma once

#include "client/sessions/Session.h"

#include <cstdint>
#include <optional>

struct OpenReservation;
struct TimeCredit;

// The one writer of the current session. The start-up, the login, the
// session's start and tick and the workshop watch tell it what happened; it
// writes the values that follow, and every part reads the session from it.
class SessionKeeper {
public:
    const Session &session() const { return session_; }

    // A start-up: back to no session. The names of the last account and
    // unlimited_credit are kept until the next login.
    void start_over();
    // An accepted login: the session is this account's.
    void take_account(const SessionAccount &account);
    // A staff session begins, on the row it opened if any.
    void begin_staff(std::optional<std::uint32_t> id_resa);
    // The visitor's credit, as the login computed it; false when nothing is left.
    bool grant_credit(const TimeCredit &credit);
    // The visitor session's count starts from the whole credit, on the row
    // opened for it. None: the row could not be opened, the session runs all
    // the same, its row to be opened by row_key.
    void begin_visitor(std::optional<std::uint32_t> id_resa, std::optional<ReservationKey> row_key = {});
    // The row of the key was opened, or found, while the session runs.
    void find_row(std::uint32_t id_resa);
    // A row opened for this workstation from elsewhere: a visitor session on
    // it, counted from the row's start.
    void pick_up(const OpenReservation &reservation);
    // A workshop has the workstation.
    void join_workshop(std::uint32_t id_atelier);
    // A second of the session passed; counting_down: the credit is shown as
    // time left, which goes down with it (never below 0).
    void count_second(bool counting_down);
    // The row's status as read when counted_when_asked seconds had been
    // counted: a row found closed from outside is charged those seconds, not
    // the ones counted since the question was asked.
    void read_reservation_status(ReservationStatus status, std::uint32_t counted_when_asked);

private:
    void set_credit(const TimeCredit &credit);
    // The count from the whole credit, that many seconds already used.
    void start_count(std::uint32_t elapsed_seconds);

    Session session_;
};
