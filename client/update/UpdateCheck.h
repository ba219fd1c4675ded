#pragma once

#include "client/frame/Duty.h"

class DatabaseWorker;
class StateEpoch;
class WaitingScreen;

namespace platform {
class CommandWorker;
struct Platform;
} // namespace platform

// The waiting screen's ticks, once a second: the update check on the first
// tick, a hand-over to the updater when the update server offers another
// version than the client's own (Updater.txt written then, and only then,
// before relevo starts), and the end of the waiting screen once the database
// answers, at the latest on the 15th tick. The download runs on the command worker and the
// database probe on the database worker, so that the progress bar keeps moving.
class UpdateCheck : public Duty {
    Q_OBJECT

public:
    UpdateCheck(const platform::Platform &platform, DatabaseWorker &worker, const StateEpoch &epoch,
                platform::CommandWorker &commands, WaitingScreen &screen, QObject *parent = nullptr);

    // From the first tick again, nothing checked yet.
    void begin();
    void tick() override;

signals:
    // The waiting screen is over: time for the start-up sequence.
    void waiting_over();

private:
    // Downloads the update description and compares its version with the
    // client's; sets update_available_ once the hand-over file is written.
    void check_for_update();
    void probe_database();
    void skip_to_last_tick();

    const platform::Platform &platform_;
    DatabaseWorker &worker_;
    const StateEpoch &epoch_;
    platform::CommandWorker &commands_;
    WaitingScreen &screen_;
    int update_ticks_ = 0;
    bool update_available_ = false;
    bool update_check_done_ = false;
    bool pending_ = false;
};
