#pragma once

#include "client/frame/Duty.h"
#include "client/sessions/SessionQueries.h"

#include <chrono>
#include <cstdint>
#include <optional>

class ChargeKeeper;
class CounterStrip;
class StateEpoch;
class DatabaseWorker;
class KioskWindow;
class WorkstationState;
class SessionKeeper;

namespace platform {
class Clock;
struct LocalSettings;
} // namespace platform

// The one-second beat of a visitor session: counts the time used (or left),
// shows it, ends the session at the end of the credit when the espace asks for
// it, warns before that end, and watches the session's reservation row, which
// the web application may close. The row's status is asked for on the worker
// and acted on when it comes back, so that the counter never waits for the
// database: a session counts with the status last known.
//
// A session whose row could not be opened at its start has it opened as soon
// as the database answers, in place of the status asked for: found when the
// first INSERT landed after all, made otherwise, and the entry kept for it in
// the charge journal forgotten.
//
// The seconds counted are those the monotonic clock says have passed, not the
// beats: a beat held up (a busy or frozen window thread) counts every second
// due since the last one, each in turn, so that no warning is skipped or given
// twice and the automatic end comes at the credit's last second.
class SessionTick : public Duty {
    Q_OBJECT

public:
    struct Parts {
        DatabaseWorker &worker;
        SessionKeeper &keeper; // told each second counted and each status read
        ChargeKeeper &charges; // the session's row kept to be opened
        const WorkstationState &state;
        CounterStrip &counter_strip;
        KioskWindow &window;
        const platform::LocalSettings &settings;
        const platform::Clock &clock;
        const StateEpoch &epoch;
        SharedSessionQueries queries;
    };

    explicit SessionTick(Parts parts, QObject *parent = nullptr);

    // The count starts: its first second is due a second from now.
    void begin();
    void tick() override;
    // Forgets any status asked for and not yet answered.
    void stop_watching();

signals:
    // The credit is used up (with the automatic end on), or the row was closed elsewhere.
    void session_over();
    // A warning before the end is shown on the counter strip.
    void end_warned(int minutes_left);

private:
    // The whole seconds passed since those counted last, now taken as counted.
    std::uint32_t seconds_due();
    // Counts that many seconds, the strip showing the last; false when it ended the session.
    bool count(std::uint32_t seconds);
    // Counts one second; false when it ended the session. shown: what the strip
    // would show for that second, left as it was when it shows nothing new.
    bool count_second(std::optional<std::uint32_t> &shown);
    void warn_before_the_end(std::uint32_t seconds_left);
    // Asks for the row's status; counted_before: the seconds counted before this tick.
    void poll_reservation_status(std::uint32_t counted_before);
    // Opens the session's row by its key, kept in the charge journal.
    void open_row(const ReservationKey &key);

    Parts parts_;
    // The monotonic time up to which seconds are counted.
    std::chrono::milliseconds counted_until_{0};
    bool pending_ = false;
};
