#pragma once

#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationStatus.h"

#include <QString>

#include <cstdint>
#include <optional>

class Database;
class QDateTime;
class QDate;

// The statements on a session's reservation row (tab_resa) and its purposes.

// Opens a row for the account on this workstation, dated now, with status 0;
// the id the database gave it, nothing when the insert failed. An insert whose
// outcome is unknown (its answer lost, or an unknown commit) is settled by
// reading this workstation's open rows: the row it asked for is returned when
// the database holds it.
std::optional<std::uint32_t> open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                                              std::uint32_t duree_resa, const QDateTime &now);
// Records that the visit is for the purpose of that name (a survey caption).
void record_purpose(Database &db, const QString &nom_utilisation, std::uint32_t id_user, const QDate &today);
// Writes the charged minutes and the final status; false when the statement did not run.
bool close_reservation(Database &db, const ReservationClose &close);
// Two logins of one account at once both pass the login's check before either
// opens its row: the row opened later gives way to the account's open row
// opened before it, and is closed as unused. true when it gave way.
bool give_way_to_earlier_row(Database &db, std::uint32_t id_user, std::uint32_t id_resa);
// The row's status_resa as the database holds it now; nothing when the
// statement fails or finds no row.
std::optional<ReservationStatus> poll_reservation_status(Database &db, std::uint32_t id_user,
                                                         std::uint32_t id_resa);
