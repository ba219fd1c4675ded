#pragma once

#include "client/shell/Duty.h"

class DatabaseWorker;
struct WorkstationIdentity;

namespace platform {
class Clock;
}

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
