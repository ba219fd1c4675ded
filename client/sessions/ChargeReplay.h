#pragma once

#include "client/sessions/ChargeJournal.h"

#include <cstddef>
#include <mutex>
#include <vector>

class Database;

// What a replay could not write: entries left in the journal, and the closes
// not even kept there (unjournaled) still to write.
struct ReplayLeft {
    std::size_t journaled = 0;
    std::vector<ReservationClose> unjournaled;
    bool empty() const { return journaled == 0 && unjournaled.empty(); }
};

// Writes the closes kept in the journal, in order, then those that could not
// even be kept there (unjournaled), and forgets each one written. Stops at the
// first that fails, so that none is written out of order; what is left waits
// for the next time. The journal's lock is held while the file is read or
// changed, never while a statement runs: the window's thread takes it to keep
// a close, and must not wait for the database.
ReplayLeft replay_charge_journal(Database &db, ChargeJournal &journal,
                                 std::vector<ReservationClose> unjournaled);

// Held around every change of the journal file: the window's thread appends
// to it while the worker may be replaying it.
std::mutex &charge_journal_mutex();
