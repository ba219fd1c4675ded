#include "client/sessions/ReservationQueries.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"

#include <QDateTime>

std::optional<std::uint32_t> open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                                              std::uint32_t duree_resa, const QDateTime &now) {
    const ScopedConnection connection(db);
    const QString today = date_text(now.date());
    const int debut_resa = now.time().hour() * 60 + now.time().minute();
    const auto id = db.insert_with_id("INSERT INTO tab_resa VALUES('', '%d', '%d','%s','%d','%d','%s','0')",
                                      id_computer, id_user, today, debut_resa, duree_resa, today);
    if (!id)
        return std::nullopt;
    return static_cast<std::uint32_t>(*id);
}

void record_purpose(Database &db, const QString &nom_utilisation, std::uint32_t id_user, const QDate &today) {
    const ScopedConnection connection(db);
    // Between double quotes: some names hold apostrophes. Escaped all the same.
    const RowAnswer row = db.first_row(
        "SELECT `id_utilisation` FROM `tab_utilisation` WHERE `nom_utilisation`=\"%s\";", nom_utilisation);
    QString id_utilisation;
    if (row)
        for (int column = 0; column < row->column_count(); ++column)
            id_utilisation = row->text(column);
    if (id_utilisation != "0")
        db.write("INSERT INTO `rel_utilisation_user` VALUES('', '%s', '%d','%s');", id_utilisation, id_user,
                 date_text(today));
}

bool close_reservation(Database &db, const ReservationClose &close) {
    const ScopedConnection connection(db);
    return db.write("UPDATE tab_resa SET `duree_resa`='%d', `status_resa`='%d' WHERE `id_resa`='%d' ",
                    close.duree_resa, static_cast<std::int32_t>(close.status_resa), close.id_resa);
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
