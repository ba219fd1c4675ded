#pragma once

#include "client/sessions/ChargeJournal.h"

#include <vector>

class Database;

// The closes of reservation rows not yet written to the database: kept in the
// charge journal, or in memory when the disk refuses them, until a replay on
// the database worker writes them in the order they were kept.
class ChargeKeeper {
public:
    explicit ChargeKeeper(ChargeJournal journal = ChargeJournal());

    // On the disk before it returns, unless the disk refuses it.
    void keep(const ReservationClose &close);

    // One replay, run on the worker; it returns the closes held in memory that
    // it could not write.
    struct Replay {
        ChargeJournal journal;
        std::vector<ReservationClose> unjournaled;
        std::vector<ReservationClose> run(Database &db);
    };
    // The replay of everything kept; the closes held in memory go with it.
    Replay take_replay();
    // What a replay could not write: it comes before any close kept since.
    void give_back(const std::vector<ReservationClose> &unwritten);

private:
    ChargeJournal journal_;
    std::vector<ReservationClose> unjournaled_;
};
