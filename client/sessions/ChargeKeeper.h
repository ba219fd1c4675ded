#pragma once

#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ChargeReplay.h"

#include <cstdint>
#include <vector>

class Database;

// The closes of reservation rows not yet written to the database: kept in the
// charge journal, or in memory when the disk refuses them, until a replay on
// the database worker writes them in the order they were kept.
class ChargeKeeper {
public:
    explicit ChargeKeeper(ChargeJournal journal = ChargeJournal());

    // On the disk before it returns, unless the disk refuses it. Never waits
    // for the database, even while a replay runs.
    void keep(const ReservationClose &close);

    // One replay, run on the worker. What fails is tried once more: the failed
    // statement's connection is closed by then, so the second try runs on a
    // new one (a kept connection dropped since its last use fails only once).
    struct Replay {
        ChargeJournal journal;
        std::vector<ReservationClose> unjournaled;
        ReplayLeft run(Database &db);
    };
    // The replay of everything kept; the closes held in memory go with it.
    Replay take_replay();
    // What a replay could not write: it comes before any close kept since.
    void give_back(const std::vector<ReservationClose> &unwritten);

    // The rows whose closes are kept and not yet written, as a copy that the
    // worker reads (the journal file, under its lock).
    struct Held {
        ChargeJournal journal;
        std::vector<ReservationClose> unjournaled;
        // true also when the journal cannot be read: the row may be among its closes.
        bool names(std::uint32_t id_resa) const;
    };
    Held held() const { return {journal_, unjournaled_}; }

private:
    ChargeJournal journal_;
    std::vector<ReservationClose> unjournaled_;
};
