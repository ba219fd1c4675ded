#include "client/startup/DatabaseRetry.h"

#include "client/database/DatabaseWorker.h"

DatabaseRetry::DatabaseRetry(DatabaseWorker &worker, QObject *parent)
    : Duty("Timer6", 7000, parent), worker_(worker) {}

void DatabaseRetry::try_to_connect() {
    if (pending_)
        return;
    pending_ = true;
    worker_.run(this, ::database_answers, [this](const Outcome<bool> &connected) {
        pending_ = false;
        // Stopped meanwhile: the set-up screen is gone.
        if (!is_running() || !connected.ok() || !connected.value())
            return;
        stop();
        emit database_answers();
    });
}
