#include "client/sessions/ReservationQueries.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

namespace {

// The ids of the open rows of this workstation that are the one an insert
// asked for, in order, read with causal reads (on a cluster, a row certified
// elsewhere and not yet applied here is waited for); nothing when the
// statement failed or the node could not read causally.
std::optional<std::vector<std::uint32_t>> rows_asked_for(Database &db, const ReservationKey &key) {
    if (!db.read_causally())
        return std::nullopt;
    std::vector<std::uint32_t> found;
    if (!db.all_rows(
            [&found](const SqlRow &row) {
                found.push_back(static_cast<std::uint32_t>(row.integer("id_resa")));
            },
            "SELECT `id_resa` FROM `tab_resa` WHERE `id_computer_resa`= '%d' AND `id_user_resa`= '%d' AND "
            "`date_resa`= '%s' AND `debut_resa`= '%d' AND `status_resa`='%d' ORDER BY `id_resa`;",
            key.id_computer, key.id_user, date_text(key.date_resa), key.debut_resa, ReservationStatus::open))
        return std::nullopt;
    return found;
}

// The last of the rows found is the session's; every copy before it is closed
// as unused, those whose close fails handed back to be kept.
OpenedRow take_last_row(Database &db, const std::vector<std::uint32_t> &found) {
    OpenedRow opened;
    for (std::size_t i = 0; i + 1 < found.size(); ++i) {
        const ReservationClose unused{found[i], 0, ReservationStatus::uncharged};
        if (!close_reservation(db, unused))
            opened.unwritten.push_back(unused);
    }
    opened.id_resa = found.back();
    return opened;
}

// An insert whose outcome is unknown, settled by reading: the row it asked
// for, when the database holds it, is the session's. No id when no such row
// is there, or when that cannot be known: the INSERT may still land (a
// statement the server had not ended, a writeset a cluster certifies late),
// and the row stays to be opened by its key.
OpenedRow settle_unknown_insert(Database &db, const ReservationKey &key) {
    if (!db.is_connected())
        return {};
    const std::optional<std::vector<std::uint32_t>> found = rows_asked_for(db, key);
    if (!found || found->empty())
        return {};
    return take_last_row(db, *found);
}

std::optional<std::int32_t> insert_row(Database &db, const ReservationKey &key, std::uint32_t duree_resa) {
    const QString date_resa = date_text(key.date_resa);
    return db.insert_with_id("INSERT INTO tab_resa VALUES('', '%d', '%d','%s','%d','%d','%s','%d')",
                             key.id_computer, key.id_user, date_resa, key.debut_resa, duree_resa, date_resa,
                             ReservationStatus::open);
}

} // namespace

ReservationKey reservation_key(std::uint32_t id_computer, std::uint32_t id_user, const QDateTime &now) {
    return {id_computer, id_user, now.date(), now.time().hour() * 60 + now.time().minute()};
}

OpenedRow open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                           std::uint32_t duree_resa, const QDateTime &now) {
    const ScopedConnection connection(db);
    const ReservationKey key = reservation_key(id_computer, id_user, now);
    if (const auto id = insert_row(db, key, duree_resa))
        return {static_cast<std::uint32_t>(*id), {}};
    // The server may have made the row all the same: what it holds decides.
    if (db.write_outcome_unknown())
        return settle_unknown_insert(db, key);
    return {};
}

OpenedRow open_keyed_row(Database &db, const ReservationKey &key, std::uint32_t duree_resa) {
    const ScopedConnection connection(db);
    const std::optional<std::vector<std::uint32_t>> found = rows_asked_for(db, key);
    if (!found)
        return {};
    if (!found->empty())
        return take_last_row(db, *found);
    if (const auto id = insert_row(db, key, duree_resa))
        return {static_cast<std::uint32_t>(*id), {}};
    if (db.write_outcome_unknown())
        return settle_unknown_insert(db, key);
    return {};
}

bool close_keyed_row(Database &db, const KeyedRow &row) {
    const ScopedConnection connection(db);
    const std::optional<std::vector<std::uint32_t>> found = rows_asked_for(db, row.key);
    if (!found)
        return false;
    // The copies first: a second try after a failure finds the charged row
    // closed, and charges no copy in its place.
    for (std::size_t i = 0; i + 1 < found->size(); ++i)
        if (!close_reservation(db, {(*found)[i], 0, ReservationStatus::uncharged}))
            return false;
    return found->empty() || close_reservation(db, {found->back(), row.duree_resa, row.status_resa});
}

bool write_journal_entry(Database &db, const JournalEntry &entry) {
    if (const auto *close = std::get_if<ReservationClose>(&entry))
        return close_reservation(db, *close);
    const KeyedRow &row = std::get<KeyedRow>(entry);
    if (!row.to_open)
        return close_keyed_row(db, row);
    const OpenedRow opened = open_keyed_row(db, row.key, row.duree_resa);
    return opened.id_resa && opened.unwritten.empty();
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

GaveWay give_way_to_earlier_row(Database &db, std::uint32_t id_user, std::uint32_t id_resa) {
    const ScopedConnection connection(db);
    // Read causally: on a cluster, the other workstation's row may have been
    // committed on another node an instant ago.
    if (!db.read_causally())
        return {};
    const RowAnswer earlier = db.first_row("SELECT `id_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                                           "`status_resa`='%d' AND `id_resa`< '%d' LIMIT 0,1;",
                                           id_user, ReservationStatus::open, id_resa);
    if (!earlier)
        return {};
    GaveWay result{true, {}};
    const ReservationClose unused{id_resa, 0, ReservationStatus::uncharged};
    if (!close_reservation(db, unused))
        result.unwritten.push_back(unused);
    return result;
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

std::optional<std::uint32_t> server_elapsed_seconds(Database &db, std::uint32_t id_resa) {
    const ScopedConnection connection(db);
    const RowAnswer row = db.first_row(
        "SELECT GREATEST(-1, LEAST(2000000000, TIMESTAMPDIFF(SECOND, TIMESTAMP(`date_resa`, "
        "SEC_TO_TIME(`debut_resa` * 60)), NOW()))) AS `ecoule` FROM `tab_resa` WHERE `id_resa`= '%d';",
        id_resa);
    if (!row || row->is_null("ecoule"))
        return std::nullopt;
    const std::int32_t seconds = row->integer("ecoule");
    if (seconds <= 0)
        return 0;
    const std::uint32_t minutes = static_cast<std::uint32_t>(seconds / 60 + (seconds % 60 > 30 ? 1 : 0));
    return minutes * 60;
}
