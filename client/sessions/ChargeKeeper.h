#pragma once

#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ChargeReplay.h"

#include <cstdint>
#include <memory>
#include <vector>

class Database;

// The writes of reservation rows not yet made in the database: kept in the
// charge journal, or in memory when the disk refuses them, until a replay on
// the database worker writes them in the order they were kept. They are the
// closes of rows, and the rows known by their key only: a session's row still
// to be opened, or to be closed once there.
class ChargeKeeper {
public:
    explicit ChargeKeeper(ChargeJournal journal = ChargeJournal());

    // On the disk before it returns, unless the disk refuses it. Never waits
    // for the database, even while a replay runs.
    void keep(const JournalEntry &entry);
    void keep(const ReservationClose &close) { keep(JournalEntry(close)); }
    // An entry written to the database by other work than a replay (a row
    // opened by its key while its session runs): forgotten, wherever kept.
    void forget(const JournalEntry &entry);

    // One replay, run on the worker. What fails is tried once more: the failed
    // statement's connection is closed by then, so the second try runs on a
    // new one (a kept connection dropped since its last use fails only once).
    struct Replay {
        ChargeJournal journal;
        std::vector<JournalEntry> unjournaled;
        std::shared_ptr<UnforgottenEntries> unforgotten;
        ReplayLeft run(Database &db);
    };
    // The replay of everything kept; the entries held in memory go with it.
    Replay take_replay();
    // What a replay could not write: it comes before any entry kept since.
    void give_back(const std::vector<JournalEntry> &unwritten);

    // The rows whose closes are kept and not yet written, as a copy that the
    // worker reads (the journal file, under its lock).
    struct Held {
        ChargeJournal journal;
        std::vector<ReservationClose> unjournaled;
        std::vector<KeyedRow> unjournaled_keyed;
        // true also when the journal cannot be read: the row may be among its closes.
        bool names(std::uint32_t id_resa) const;
        // Whether a row known by its key only is kept, or the journal cannot
        // be read: such a row may be open in the database under any id.
        bool keyed_rows_pending() const;
    };
    Held held() const;

private:
    ChargeJournal journal_;
    std::vector<JournalEntry> unjournaled_;
    std::shared_ptr<UnforgottenEntries> unforgotten_ = std::make_shared<UnforgottenEntries>();
};
