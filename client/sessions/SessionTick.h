#pragma once

#include "client/frame/Duty.h"
#include "client/sessions/SessionQueries.h"

#include <cstdint>

class CounterStrip;
class StateEpoch;
class DatabaseWorker;
class KioskWindow;
struct WorkstationState;
class Session;

namespace platform {
struct LocalSettings;
}

// The one-second beat of a visitor session: counts the time used (or left),
// shows it, ends the session at the end of the credit when the espace asks for
// it, warns before that end, and watches the session's reservation row, which
// the web application may close. The row's status is asked for on the worker
// and acted on when it comes back, so that the counter never waits for the
// database: a session counts with the status last known.
class SessionTick : public Duty {
    Q_OBJECT

public:
    struct Parts {
        DatabaseWorker &worker;
        Session &session;
        const WorkstationState &state;
        CounterStrip &counter_strip;
        KioskWindow &window;
        const platform::LocalSettings &settings;
        const StateEpoch &epoch;
        SharedSessionQueries queries;
    };

    explicit SessionTick(Parts parts, QObject *parent = nullptr);

    void tick() override;
    // Forgets any status asked for and not yet answered.
    void stop_watching();

signals:
    // The credit is used up (with the automatic end on), or the row was closed elsewhere.
    void session_over();
    // A warning before the end is shown on the counter strip.
    void end_warned(int minutes_left);

private:
    // Counts one second; false when it ended the session.
    bool count();
    void warn_before_the_end(std::uint32_t seconds_left);
    // Asks for the row's status; counted_before: the seconds counted before this tick.
    void poll_reservation_status(std::uint32_t counted_before);

    Parts parts_;
    bool pending_ = false;
};
