#pragma once

#include "client/sessions/ChargeJournal.h"

#include <mutex>
#include <vector>

class Database;

// Writes the closes kept in the journal, in order, then those that could not
// even be kept there (unjournaled), and forgets each one written. Stops at the
// first that fails, so that none is written out of order; what is left waits
// for the next time. Returns the unjournaled closes still to write.
std::vector<ReservationClose> replay_charge_journal(Database &db, ChargeJournal &journal,
                                                    std::vector<ReservationClose> unjournaled);

// Held around every change of the journal file: the window's thread appends
// to it while the worker may be replaying it.
std::mutex &charge_journal_mutex();
