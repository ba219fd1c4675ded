#include "client/sessions/ChargeReplay.h"

#include "client/sessions/ReservationQueries.h"

#include <algorithm>

std::vector<ReservationClose> replay_charge_journal(Database &db, ChargeJournal &journal,
                                                    std::vector<ReservationClose> unjournaled) {
    const std::lock_guard lock(charge_journal_mutex());
    const std::vector<ReservationClose> kept = journal.entries();
    std::size_t written = 0;
    while (written < kept.size() && close_reservation(db, kept[written]))
        ++written;
    if (written > 0)
        journal.remove_first(written);
    if (written < kept.size())
        return unjournaled;
    const auto first_failed =
        std::find_if(unjournaled.begin(), unjournaled.end(),
                     [&db](const ReservationClose &c) { return !close_reservation(db, c); });
    unjournaled.erase(unjournaled.begin(), first_failed);
    return unjournaled;
}

std::mutex &charge_journal_mutex() {
    static std::mutex mutex;
    return mutex;
}
