/*
 * Gives each virtual query its real statement. Each method passes its arguments unchanged to the
 * free function of the same name and returns that function's answer. A test class can therefore
 * override any single query and keep the rest real.
 */
#include "client/sessions/SessionQueries.h"

#include "client/sessions/ReservationQueries.h"

OpenedRow SessionQueries::open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                                           std::uint32_t duree_resa, const QDateTime &now) const {
    // The leading :: selects the free function at global scope. Without it, the name would resolve
    // to this member, and the method would call itself.
    return ::open_reservation(db, id_computer, id_user, duree_resa, now);
}

OpenedRow SessionQueries::open_keyed_row(Database &db, const ReservationKey &key,
                                         std::uint32_t duree_resa) const {
    return ::open_keyed_row(db, key, duree_resa);
}

GaveWay SessionQueries::give_way_to_earlier_row(Database &db, std::uint32_t id_user,
                                                std::uint32_t id_resa) const {
    // The answer carries both whether this row gave way and the closes that could not be written,
    // which the caller adds to the row's own.
    return ::give_way_to_earlier_row(db, id_user, id_resa);
}

std::optional<std::uint32_t> SessionQueries::server_elapsed_seconds(Database &db,
                                                                    std::uint32_t id_resa) const {
    return ::server_elapsed_seconds(db, id_resa);
}

void SessionQueries::record_purpose(Database &db, const QString &nom_utilisation, std::uint32_t id_user,
                                    const QDate &today) const {
    ::record_purpose(db, nom_utilisation, id_user, today);
}

// An empty answer is not acted on: the tick keeps the status it last knew.
std::optional<ReservationStatus> SessionQueries::poll_reservation_status(Database &db, std::uint32_t id_user,
                                                                         std::uint32_t id_resa) const {
    return ::poll_reservation_status(db, id_user, id_resa);
}

LookUp<OpenReservation> SessionQueries::find_open_reservation(Database &db, std::uint32_t id_computer,
                                                              const QString &nom_espace,
                                                              const QDateTime &now) const {
    return ::find_open_reservation(db, id_computer, nom_espace, now);
}

bool SessionQueries::close_staff_row(Database &db, std::uint32_t id_resa) const {
    return ::close_staff_row(db, id_resa);
}

std::optional<std::uint32_t> SessionQueries::find_running_workshop(Database &db, std::uint32_t id_computer,
                                                                   const QDateTime &now) const {
    return ::find_running_workshop(db, id_computer, now);
}

bool SessionQueries::workshop_closed(Database &db, std::uint32_t id_atelier) const {
    return ::workshop_closed(db, id_atelier);
}
