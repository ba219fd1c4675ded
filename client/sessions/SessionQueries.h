#pragma once

#include "client/sessions/PickUpQueries.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/ReservationStatus.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class Database;
class QDate;
class QDateTime;

// The statements the session's controllers run on the database worker, in one
// place so that a controller can be tried with answers of one's own: this
// class runs the real statements (ReservationQueries, PickUpQueries), a test
// derives from it. Called on the worker's thread only, and shared with the
// work queued there, which may outlive the controller that asked for it.
class SessionQueries {
public:
    virtual ~SessionQueries() = default;

    virtual OpenedRow open_reservation(Database &db, std::uint32_t id_computer, std::uint32_t id_user,
                                       std::uint32_t duree_resa, const QDateTime &now) const;
    virtual OpenedRow open_keyed_row(Database &db, const ReservationKey &key, std::uint32_t duree_resa) const;
    virtual GaveWay give_way_to_earlier_row(Database &db, std::uint32_t id_user, std::uint32_t id_resa) const;
    virtual void record_purpose(Database &db, const QString &nom_utilisation, std::uint32_t id_user,
                                const QDate &today) const;
    virtual std::optional<ReservationStatus> poll_reservation_status(Database &db, std::uint32_t id_user,
                                                                     std::uint32_t id_resa) const;
    virtual LookUp<OpenReservation> find_open_reservation(Database &db, std::uint32_t id_computer,
                                                          const QString &nom_espace,
                                                          const QDateTime &now) const;
    virtual std::optional<std::uint32_t> server_elapsed_seconds(Database &db, std::uint32_t id_resa) const;
    virtual bool close_staff_row(Database &db, std::uint32_t id_resa) const;
    virtual std::optional<std::uint32_t> find_running_workshop(Database &db, std::uint32_t id_computer,
                                                               const QDateTime &now) const;
    virtual bool workshop_closed(Database &db, std::uint32_t id_atelier) const;
};

using SharedSessionQueries = std::shared_ptr<const SessionQueries>;
