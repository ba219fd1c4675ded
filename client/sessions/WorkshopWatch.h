#pragma once

#include "client/frame/Duty.h"
#include "client/sessions/SessionQueries.h"

#include <cstdint>

class DatabaseWorker;
class DesktopLock;
class HandOver;
class KioskWindow;
class SessionEnd;
class SessionKeeper;
class StateEpoch;

// A workshop booked on the workstation: while it runs, the workstation is
// unlocked and the window withdrawn ("Atelier en cours", no way back through
// the icon); every second the watch asks whether the workshop was closed, and
// then ends it. A database out of reach leaves the workshop running.
class WorkshopWatch : public Duty {
    Q_OBJECT

public:
    struct Parts {
        DatabaseWorker &worker;
        KioskWindow &window;
        DesktopLock &desktop_lock;
        HandOver &hand_over;
        SessionEnd &session_end;
        SessionKeeper &keeper; // told of the workshop
        const StateEpoch &epoch;
        SharedSessionQueries queries;
    };

    explicit WorkshopWatch(Parts parts, QObject *parent = nullptr);

    // The duties of the login stop before this starts.
    void start_workshop(std::uint32_t id_atelier);
    void tick() override;

private:
    void end_workshop();

    Parts parts_;
    bool pending_ = false;
};
