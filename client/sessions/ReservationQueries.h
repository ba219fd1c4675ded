#pragma once

#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationStatus.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class Database;
class QDateTime;
class QDate;

// The statements on a session's reservation row (tab_resa) and its purposes.

// What opening a row came to: the row's id when the database holds it, and the
// closes of unused copies of it that could not be written (to be kept in the
// charge journal).
struct OpenedRow {
    std::optional<std::uint32_t> id_resa;
    std::vector<ReservationClose> unwritten;
};

// The key of the row an account's session opens on this workstation now.
ReservationKey reservation_key(std::uint32_t id_computer, std::uint32_t id_user, const QDateTime &now);

// Opens a row for the account on this workstation, dated now, with status 0;
// no id when the insert failed. An insert whose outcome is unknown (its
// answer lost, or an unknown commit) is settled by reading this workstation's
// open rows: the row it asked for is returned when the database holds it.
OpenedRow open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                           std::uint32_t duree_resa, const QDateTime &now);
// Opens the row of that key unless the database holds it already, read with
// causal reads, so that it is never made twice: the open row found or made;
// any other open copy of it is closed as unused. No id when that cannot be
// known or the insert failed: the row is still to be opened.
OpenedRow open_keyed_row(Database &db, const ReservationKey &key, std::uint32_t duree_resa);
// Closes the open rows of that key: the last with the row's minutes and
// status, any copy before it as unused. true also when none is open (closed
// from elsewhere); false when what the database holds could not be read or a
// close failed, and it is to be tried again (a copy once closed is not open
// any more, so a second try charges one row only).
bool close_keyed_row(Database &db, const KeyedRow &row);
// Writes one entry of the charge journal; false when it is still to write.
bool write_journal_entry(Database &db, const JournalEntry &entry);
// Records that the visit is for the purpose of that name (a survey caption).
void record_purpose(Database &db, const QString &nom_utilisation, std::uint32_t id_user, const QDate &today);
// Writes the charged minutes and the final status; false when the statement did not run.
bool close_reservation(Database &db, const ReservationClose &close);
// Two logins of one account at once both pass the login's check before either
// opens its row: the row opened later gives way to the account's open row
// opened before it, and is closed as unused; its close, when it could not be
// written, is to be kept in the charge journal.
struct GaveWay {
    bool gave_way = false;
    std::vector<ReservationClose> unwritten;
};
GaveWay give_way_to_earlier_row(Database &db, std::uint32_t id_user, std::uint32_t id_resa);
// The seconds since the row's start by the database server's clock (its
// NOW()), in whole minutes as the pick-up counts them (one more past the 30th
// second), never negative; nothing when the statement failed or the row is
// gone.
std::optional<std::uint32_t> server_elapsed_seconds(Database &db, std::uint32_t id_resa);
// The row's status_resa as the database holds it now; nothing when the
// statement fails or finds no row.
std::optional<ReservationStatus> poll_reservation_status(Database &db, std::uint32_t id_user,
                                                         std::uint32_t id_resa);
