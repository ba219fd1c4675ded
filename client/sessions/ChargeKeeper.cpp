/*
 * Holds the reservation writes not yet made in the database until a replay writes them. keep()
 * appends each entry to the journal file under the journal's mutex, and holds it in memory only
 * when the disk refuses it. take_replay() hands the worker a Replay with the journal, the memory
 * entries (emptied here) and the shared list of unforgotten entries; give_back() returns what it
 * could not write. held() copies what is pending, so the worker can ask whether a row is spoken
 * for.
 */
#include "client/sessions/ChargeKeeper.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

ChargeKeeper::ChargeKeeper(ChargeJournal journal) : journal_(std::move(journal)) {}

// The lock covers only the file append; an entry the disk refuses goes with the next take_replay()
// instead.
void ChargeKeeper::keep(const JournalEntry &entry) {
    bool kept = false;
    {
        const std::lock_guard lock(charge_journal_mutex());
        kept = journal_.append(entry);
    }
    if (!kept)
        unjournaled_.push_back(entry);
}

// Memory is searched first, and only the first equal entry is erased, so an entry kept twice needs
// two calls.
void ChargeKeeper::forget(const JournalEntry &entry) {
    if (const auto found = std::find(unjournaled_.begin(), unjournaled_.end(), entry);
        found != unjournaled_.end()) {
        unjournaled_.erase(found);
        return;
    }
    const std::lock_guard lock(charge_journal_mutex());
    // Left in the file, the entry is written again by the next replay, which
    // finds what it asked for already there and makes nothing twice.
    journal_.remove({entry});
}

// std::exchange leaves unjournaled_ empty, so entries kept from now on go with the next replay;
// unforgotten_ is shared, not copied.
ChargeKeeper::Replay ChargeKeeper::take_replay() {
    return {journal_, std::exchange(unjournaled_, {}), unforgotten_};
}

// Inserted at the front to keep order: a replay took [A, B], B failed, C was kept meanwhile, so
// give_back({B}) leaves [B, C].
void ChargeKeeper::give_back(const std::vector<JournalEntry> &unwritten) {
    unjournaled_.insert(unjournaled_.begin(), unwritten.begin(), unwritten.end());
}

// The second run gets only what the first left in memory; journaled entries stay in the file and
// are read again.
ReplayLeft ChargeKeeper::Replay::run(Database &db) {
    ReplayLeft left = replay_charge_journal(db, journal, std::move(unjournaled), *unforgotten);
    if (!left.empty())
        left = replay_charge_journal(db, journal, std::move(left.unjournaled), *unforgotten);
    return left;
}

// Entries that are not a ReservationClose are taken as KeyedRow, the other alternative.
ChargeKeeper::Held ChargeKeeper::held() const {
    Held held{journal_, {}, {}};
    for (const JournalEntry &entry : unjournaled_) {
        if (const auto *close = std::get_if<ReservationClose>(&entry))
            held.unjournaled.push_back(*close);
        else
            held.unjournaled_keyed.push_back(std::get<KeyedRow>(entry));
    }
    return held;
}

// Memory closes are checked without the lock; the journal is read under it, and its keyed rows
// never match an id.
bool ChargeKeeper::Held::names(std::uint32_t id_resa) const {
    const auto same_row = [id_resa](const ReservationClose &c) { return c.id_resa == id_resa; };
    if (std::any_of(unjournaled.begin(), unjournaled.end(), same_row))
        return true;
    std::optional<std::vector<JournalEntry>> entries;
    {
        const std::lock_guard lock(charge_journal_mutex());
        entries = journal.read();
    }
    // A journal that cannot be read may hold this row's close: it is not picked up.
    return !entries || std::any_of(entries->begin(), entries->end(), [&](const JournalEntry &entry) {
               const auto *close = std::get_if<ReservationClose>(&entry);
               return close && same_row(*close);
           });
}

bool ChargeKeeper::Held::keyed_rows_pending() const {
    if (!unjournaled_keyed.empty())
        return true;
    std::optional<std::vector<JournalEntry>> entries;
    {
        const std::lock_guard lock(charge_journal_mutex());
        entries = journal.read();
    }
    return !entries || std::any_of(entries->begin(), entries->end(),
                                   [](const JournalEntry &e) { return std::holds_alternative<KeyedRow>(e); });
}
