#pragma once

#include "client/database/StateEpoch.h"
#include "client/frame/Duty.h"
#include "client/sessions/SessionQueries.h"

class ChargeKeeper;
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
// A row whose close is kept and not yet written is never taken up: its session
// is over, whatever the database still says.
class ReservationPoll : public Duty {
    Q_OBJECT

public:
    ReservationPoll(DatabaseWorker &worker, const platform::Clock &clock, const WorkstationIdentity &identity,
                    StateEpoch &epoch, const ChargeKeeper &charges, SharedSessionQueries queries,
                    QObject *parent = nullptr);

    void tick() override;

signals:
    void reservation_found(const OpenReservation &reservation);
    void workshop_found(std::uint32_t id_atelier);

private:
    DatabaseWorker &worker_;
    const platform::Clock &clock_;
    const WorkstationIdentity &identity_;
    StateEpoch &epoch_;
    const ChargeKeeper &charges_;
    SharedSessionQueries queries_;
    bool pending_ = false;
};
