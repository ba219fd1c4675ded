/*
 * Each tick starts one connection probe on the database worker, never two at once. A probe that
 * fails, says no, or answers after the epoch has moved on is dropped; otherwise the duty stops and
 * signals.
 */
#include "client/startup/DatabaseRetry.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"

DatabaseRetry::DatabaseRetry(DatabaseWorker &worker, const StateEpoch &epoch, QObject *parent)
    : Duty("Timer6", 7000, parent), worker_(worker), epoch_(epoch) {}

void DatabaseRetry::try_to_connect() {
    if (pending_)
        return;
    pending_ = true;
    worker_.run(this, ::database_answers, [this, asked_at = epoch_.token()](const Outcome<bool> &connected) {
        pending_ = false;
        // A start-up came meanwhile: the set-up screen is gone.
        if (!epoch_.is_current(asked_at) || !connected.ok() || !connected.value())
            return;
        stop();
        emit database_answers();
    });
}
