#include "client/sessions/ChargeReplay.h"

#include "client/sessions/ReservationQueries.h"

#include <algorithm>

namespace {

std::vector<ReservationClose> journal_entries(const ChargeJournal &journal) {
    const std::lock_guard lock(charge_journal_mutex());
    return journal.entries();
}

// Entries appended meanwhile are kept: the file is read again under its lock.
void forget_written(ChargeJournal &journal, std::size_t written) {
    if (written == 0)
        return;
    const std::lock_guard lock(charge_journal_mutex());
    journal.remove_first(written);
}

} // namespace

ReplayLeft replay_charge_journal(Database &db, ChargeJournal &journal,
                                 std::vector<ReservationClose> unjournaled) {
    const std::vector<ReservationClose> kept = journal_entries(journal);
    std::size_t written = 0;
    while (written < kept.size() && close_reservation(db, kept[written]))
        ++written;
    forget_written(journal, written);
    if (written < kept.size())
        return {kept.size() - written, std::move(unjournaled)};
    const auto first_failed =
        std::find_if(unjournaled.begin(), unjournaled.end(),
                     [&db](const ReservationClose &c) { return !close_reservation(db, c); });
    unjournaled.erase(unjournaled.begin(), first_failed);
    return {0, std::move(unjournaled)};
}

std::mutex &charge_journal_mutex() {
    static std::mutex mutex;
    return mutex;
}
