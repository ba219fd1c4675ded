#pragma once

#include "client/frame/Duty.h"

#include <cstdint>

class Database;
class DatabaseWorker;
class QDateTime;
struct WorkstationIdentity;

namespace platform {
class Clock;
}

// The heartbeat's piece of work: the workstation's row records now.
void write_heartbeat(Database &db, std::uint32_t id_computer, const QDateTime &now);

// Every 5 seconds while a login screen, a session or a workshop is up, tells
// the web application that the workstation is alive: the local date and the
// seconds since midnight go into its row of the computer table. A heartbeat
// that cannot reach the database fails silently; the next one comes 5 seconds
// later, and none is queued while the last still waits.
class Heartbeat : public Duty {
    Q_OBJECT

public:
    Heartbeat(DatabaseWorker &worker, const platform::Clock &clock, const WorkstationIdentity &identity,
              QObject *parent = nullptr);

    void tick() override { send(); }
    void send();
    bool pending() const { return pending_; }

private:
    DatabaseWorker &worker_;
    const platform::Clock &clock_;
    const WorkstationIdentity &identity_;
    bool pending_ = false;
};
