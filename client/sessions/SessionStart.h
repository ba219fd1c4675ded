#pragma once

#include "client/database/DatabaseWorker.h"
#include "client/sessions/SessionQueries.h"

#include <QObject>

#include <cstdint>
#include <optional>

class ChargeKeeper;
class CounterStrip;
struct OpenReservation;
class DatabaseWorker;
class DesktopLock;
class KioskWindow;
class ModeKeeper;
class SessionTick;
class WorkstationState;
class SurveyScreen;
class SessionKeeper;
class StateEpoch;

namespace platform {
class Clock;
}

// The start of a visitor session once the login is accepted: through the visit
// survey or straight away, the reservation row opened, the purposes ticked
// recorded, the desktop unlocked and the window turned into the counter strip.
class SessionStart : public QObject {
    Q_OBJECT

public:
    struct Parts {
        DatabaseWorker &worker;
        const platform::Clock &clock;
        KioskWindow &window;
        ModeKeeper &modes;
        SurveyScreen &survey;
        CounterStrip &counter_strip;
        DesktopLock &desktop_lock;
        SessionTick &session_tick;
        const WorkstationState &state;
        SessionKeeper &keeper; // told of the session's start
        ChargeKeeper &charges; // keeps the row to be opened, and the closes not written
        const StateEpoch &epoch;
        SharedSessionQueries queries;
    };

    explicit SessionStart(Parts parts, QObject *parent = nullptr);

    void show_survey();
    // "Valider": the session starts; the survey's ticked purposes are recorded.
    void start_session();
    // A reservation row opened for this workstation from elsewhere: its session
    // starts at once, without login or survey, and runs on that row.
    void start_reserved_session(const OpenReservation &reservation);
    bool pending() const { return pending_; }

signals:
    // The account's session runs on another workstation, which opened its row first.
    void account_in_use();

private:
    struct Opened {
        OpenedRow row;
        bool gave_way = false;
    };

    // The window turned into the counter strip, the desktop unlocked, the tick running.
    void unlock_with_counter_strip();
    // The visitor's count begins, on the row opened for it, or with its row
    // kept in the charge journal, to be opened by its key.
    void show_counter_strip(std::optional<std::uint32_t> id_resa, const ReservationKey &key);
    // What the row's INSERT came to is kept where no session takes it: the
    // row closed as unused, by its id or by its key.
    void keep_unused_row(const Outcome<Opened> &opened, const ReservationKey &key);

    Parts parts_;
    bool pending_ = false;
};
