#pragma once

#include "client/sessions/AccountKind.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationStatus.h"

#include <QString>

#include <cstdint>
#include <optional>

// The account an accepted login found.
struct SessionAccount {
    std::uint32_t id_user = 0;
    AccountKind status_user = AccountKind::none;
    QString nom_user;
    QString prenom_user;
};

// The current visitor or staff session on the workstation, as read by
// everyone; only its keeper (SessionKeeper) writes it, from what happened to
// the session.
class Session {
public:
    // Minutes written as the duration of a new reservation row.
    static constexpr std::uint32_t visitor_duree_resa = 90;
    static constexpr std::uint32_t staff_duree_resa = 999;

    // The end of the session: the values its reservation row is closed with.
    // A visitor is charged the minutes begun, staff nothing; an account of
    // any other kind keeps the seconds counted as the row's duration.
    ReservationClose close() const;
    // What the charge journal keeps at the session's end: close() on its row,
    // or, for a row opened by its key (its INSERT failed or its outcome was
    // unknown), the same close of every open row of that key, so that a copy
    // the INSERT left is closed too.
    JournalEntry closing_entry() const;
    // The tray's "Paramètres" ends a staff session: its row closed, uncharged.
    ReservationClose close_for_setup() const;

    std::uint32_t id_user() const { return account_.id_user; }
    AccountKind status_user() const { return account_.status_user; }
    const QString &nom_user() const { return account_.nom_user; }
    const QString &prenom_user() const { return account_.prenom_user; }
    std::uint32_t id_resa() const { return id_resa_; }
    std::uint32_t duree_resa() const { return duree_resa_; }
    std::uint32_t elapsed_seconds() const { return elapsed_seconds_; }
    std::uint32_t remaining_seconds() const { return remaining_seconds_; }
    bool unlimited_credit() const { return unlimited_credit_; }
    ReservationStatus resa_status_check() const { return resa_status_check_; }
    std::uint32_t id_atelier() const { return id_atelier_; }
    // The key of the session's row when it was opened, or is still to be
    // opened, by its key; nothing for a row opened at once.
    const std::optional<ReservationKey> &row_key() const { return row_key_; }

private:
    friend class SessionKeeper;

    SessionAccount account_;
    std::uint32_t id_resa_ = 0;
    std::uint32_t duree_resa_ = visitor_duree_resa;
    std::uint32_t elapsed_seconds_ = 0;
    std::uint32_t remaining_seconds_ = 0;
    std::int32_t credit_minutes_ = 0;
    bool unlimited_credit_ = false;
    ReservationStatus resa_status_check_ = ReservationStatus::open;
    std::uint32_t id_atelier_ = 0;
    std::optional<ReservationKey> row_key_;
};

// The minutes charged for a visitor session of that many seconds: every minute
// begun counts, plus one, except that a whole number of hours is charged as it is.
std::uint32_t charged_minutes(std::uint32_t elapsed_seconds);
