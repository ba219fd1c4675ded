#pragma once

#include "client/database/StateEpoch.h"
#include "client/frame/Duty.h"
#include "client/sessions/SessionQueries.h"

class DatabaseWorker;
struct WorkstationIdentity;

namespace platform {
class Clock;
}

// Every 30 seconds while the visitor login is up: a reservation row opened for
// this workstation from elsewhere starts its session, and a workshop booked on
// it that has begun unlocks it. Both are asked in one piece of database work,
// which claims the workstation when it finds either; an answer that comes back
// after the poll was stopped, or after something else took the workstation, is dropped.
class ReservationPoll : public Duty {
    Q_OBJECT

public:
    ReservationPoll(DatabaseWorker &worker, const platform::Clock &clock, const WorkstationIdentity &identity,
                    StateEpoch &epoch, SharedSessionQueries queries, QObject *parent = nullptr);

    void tick() override;

signals:
    void reservation_found(const OpenReservation &reservation);
    void workshop_found(std::uint32_t id_atelier);

private:
    DatabaseWorker &worker_;
    const platform::Clock &clock_;
    const WorkstationIdentity &identity_;
    StateEpoch &epoch_;
    SharedSessionQueries queries_;
    bool pending_ = false;
};
