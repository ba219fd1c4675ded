#pragma once

#include "client/sessions/ChargeJournal.h"

#include <cstddef>
#include <mutex>
#include <vector>

class Database;

// What a replay could not write: entries left in the journal (or a journal
// that could not be read), and the entries not even kept there (unjournaled)
// still to write.
struct ReplayLeft {
    std::size_t journaled = 0;
    std::vector<JournalEntry> unjournaled;
    bool empty() const { return journaled == 0 && unjournaled.empty(); }
};

// Entries written to the database that could not be removed from the journal
// file (the disk refused the change): never written again over what the
// database holds since, and removed from the file at the next chance. Shared
// by the replays, under the journal's mutex.
using UnforgottenEntries = std::vector<JournalEntry>;

// Writes the entries kept in the journal, in order, then those that could not
// even be kept there (unjournaled), and forgets each one written. Stops at the
// first that fails, so that none is written out of order; what is left waits
// for the next time. The journal's lock is held while the file is read or
// changed, never while a statement runs: the window's thread takes it to keep
// a close, and must not wait for the database.
ReplayLeft replay_charge_journal(Database &db, ChargeJournal &journal, std::vector<JournalEntry> unjournaled,
                                 UnforgottenEntries &unforgotten);

// Held around every change of the journal file: the window's thread appends
// to it while the worker may be replaying it.
std::mutex &charge_journal_mutex();
