#pragma once

#include "client/frame/Duty.h"

class DatabaseWorker;
class StateEpoch;

// While the set-up screen is up because the database could not be reached,
// tries every 7 seconds to connect; once it answers, the retry stops and says so.
class DatabaseRetry : public Duty {
    Q_OBJECT

public:
    DatabaseRetry(DatabaseWorker &worker, const StateEpoch &epoch, QObject *parent = nullptr);

    void tick() override { try_to_connect(); }
    void try_to_connect();

signals:
    void database_answers();

private:
    DatabaseWorker &worker_;
    const StateEpoch &epoch_;
    bool pending_ = false;
};
