#include "client/sessions/ReservationQueries.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"

#include <QDateTime>

#include <vector>

namespace {

// The ids of the open rows of this workstation that are the one an insert
// asked for, in order; nothing when the statement failed.
std::optional<std::vector<std::uint32_t>> rows_asked_for(Database &db, std::uint32_t id_computer,
                                                         std::uint32_t id_user, const QString &date_resa,
                                                         int debut_resa) {
    std::vector<std::uint32_t> found;
    if (!db.all_rows(
            [&found](const SqlRow &row) {
                found.push_back(static_cast<std::uint32_t>(row.integer("id_resa")));
            },
            "SELECT `id_resa` FROM `tab_resa` WHERE `id_computer_resa`= '%d' AND `id_user_resa`= '%d' AND "
            "`date_resa`= '%s' AND `debut_resa`= '%d' AND `status_resa`='%d' ORDER BY `id_resa`;",
            id_computer, id_user, date_resa, debut_resa, ReservationStatus::open))
        return std::nullopt;
    return found;
}

// An insert whose outcome is unknown, settled by reading: the row it asked
// for, when the database holds it, is the session's; any other copy of it is
// closed as unused. Nothing when no such row is there once the lost
// statement has ended, or when that cannot be known.
std::optional<std::uint32_t> settle_unknown_insert(Database &db, std::uint32_t id_computer,
                                                   std::uint32_t id_user, const QString &date_resa,
                                                   int debut_resa) {
    if (!db.is_connected())
        return std::nullopt;
    const std::optional<std::vector<std::uint32_t>> found =
        rows_asked_for(db, id_computer, id_user, date_resa, debut_resa);
    if (!found || found->empty())
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < found->size(); ++i)
        close_reservation(db, {(*found)[i], 0, ReservationStatus::uncharged});
    return found->back();
}

} // namespace

std::optional<std::uint32_t> open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                                              std::uint32_t duree_resa, const QDateTime &now) {
    const ScopedConnection connection(db);
    const QString today = date_text(now.date());
    const int debut_resa = now.time().hour() * 60 + now.time().minute();
    const auto id =
        db.insert_with_id("INSERT INTO tab_resa VALUES('', '%d', '%d','%s','%d','%d','%s','%d')", id_computer,
                          id_user, today, debut_resa, duree_resa, today, ReservationStatus::open);
    if (id)
        return static_cast<std::uint32_t>(*id);
    // The server may have made the row all the same: what it holds decides.
    if (db.write_outcome_unknown())
        return settle_unknown_insert(db, id_computer, id_user, today, debut_resa);
    return std::nullopt;
}

void record_purpose(Database &db, const QString &nom_utilisation, std::uint32_t id_user, const QDate &today) {
    const ScopedConnection connection(db);
    // Between double quotes: some names hold apostrophes. Escaped all the same.
    const RowAnswer row = db.first_row(
        "SELECT `id_utilisation` FROM `tab_utilisation` WHERE `nom_utilisation`=\"%s\";", nom_utilisation);
    const QString id_utilisation = row ? row->text("id_utilisation") : QString();
    if (id_utilisation != "0")
        db.write("INSERT INTO `rel_utilisation_user` VALUES('', '%s', '%d','%s');", id_utilisation, id_user,
                 date_text(today));
}

bool close_reservation(Database &db, const ReservationClose &close) {
    const ScopedConnection connection(db);
    return db.write("UPDATE tab_resa SET `duree_resa`='%d', `status_resa`='%d' WHERE `id_resa`='%d' ",
                    close.duree_resa, close.status_resa, close.id_resa);
}

bool give_way_to_earlier_row(Database &db, std::uint32_t id_user, std::uint32_t id_resa) {
    const ScopedConnection connection(db);
    const RowAnswer earlier = db.first_row("SELECT `id_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                                           "`status_resa`='%d' AND `id_resa`< '%d' LIMIT 0,1;",
                                           id_user, ReservationStatus::open, id_resa);
    if (!earlier)
        return false;
    close_reservation(db, {id_resa, 0, ReservationStatus::uncharged});
    return true;
}

std::optional<ReservationStatus> poll_reservation_status(Database &db, std::uint32_t id_user,
                                                         std::uint32_t id_resa) {
    const ScopedConnection connection(db);
    std::optional<ReservationStatus> status;
    const bool ran = db.all_rows(
        [&status](const SqlRow &row) { status = reservation_status_of(row.integer("status_resa")); },
        "SELECT `status_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND `id_resa`='%d';", id_user,
        id_resa);
    return ran ? status : std::nullopt;
}
