#pragma once

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"

#include <functional>
#include <utility>

// The database work a screen's controller asks for: counted while it runs,
// so that the screen shows that it waits, and its answer applied on the
// window's thread only when it came back sound and the state it was asked in
// (the state token) is still current.
class ScreenWork {
public:
    // waiting_changed: called whenever a piece of work starts or ends.
    ScreenWork(DatabaseWorker &worker, const StateEpoch &epoch, std::function<void()> waiting_changed)
        : worker_(worker), epoch_(epoch), waiting_changed_(std::move(waiting_changed)) {}

    bool pending() const { return pending_ > 0; }

    // Runs work(Database &) on the worker, then apply(value) unless the work
    // failed or the state moved on meanwhile. Nothing once receiver is gone.
    template <typename Work, typename Apply> void run(QObject *receiver, Work work, Apply apply) {
        ++pending_;
        waiting_changed_();
        worker_.run(receiver, std::move(work),
                    [this, asked_at = epoch_.token(), apply = std::move(apply)](const auto &outcome) {
                        --pending_;
                        waiting_changed_();
                        if (outcome.ok() && epoch_.is_current(asked_at))
                            apply(outcome.value());
                    });
    }

private:
    DatabaseWorker &worker_;
    const StateEpoch &epoch_;
    std::function<void()> waiting_changed_;
    int pending_ = 0;
};
