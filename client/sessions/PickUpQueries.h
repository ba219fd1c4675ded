#pragma once

#include "client/database/LookUp.h"
#include "client/plans/TimeCredit.h"

#include <QString>

#include <cstdint>
#include <optional>

class Database;
class QDateTime;

// A reservation row of this workstation, open although no session runs here
// (opened from the web application), and what its session starts with.
struct OpenReservation {
    std::uint32_t id_resa = 0;
    std::uint32_t id_user = 0;
    // Since the row's start, in whole minutes (one more past the 30th second);
    // never negative: a row that starts later today, or was left open since an
    // earlier day with a later start time, starts at 0.
    std::uint32_t elapsed_seconds = 0;
    TimeCredit credit;
    // The row of a staff account (left open by a session that never ended):
    // never a visitor's session to take up; its credit is not computed.
    bool staff_row = false;
};

// The workstation's open row, when it names an account; a visitor's credit is
// computed for today. None when there is no such row; failed when a statement
// failed.
LookUp<OpenReservation> find_open_reservation(Database &db, std::uint32_t id_computer,
                                              const QString &nom_espace, const QDateTime &now);
// Closes a staff account's row found open the way an unused row is closed:
// uncharged, with no minutes. false when the statement did not run.
bool close_staff_row(Database &db, std::uint32_t id_resa);
// A workshop booked on this workstation that has begun today and is still open.
std::optional<std::uint32_t> find_running_workshop(Database &db, std::uint32_t id_computer,
                                                   const QDateTime &now);
// Whether the workshop has been closed (its status is no longer 1). A failing
// statement counts as not closed.
bool workshop_closed(Database &db, std::uint32_t id_atelier);
