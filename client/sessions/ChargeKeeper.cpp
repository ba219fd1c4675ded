#include "client/sessions/ChargeKeeper.h"

#include "client/sessions/ChargeReplay.h"

#include <mutex>
#include <utility>

ChargeKeeper::ChargeKeeper(ChargeJournal journal) : journal_(std::move(journal)) {}

void ChargeKeeper::keep(const ReservationClose &close) {
    bool kept = false;
    {
        const std::lock_guard lock(charge_journal_mutex());
        kept = journal_.append(close);
    }
    if (!kept)
        unjournaled_.push_back(close);
}

ChargeKeeper::Replay ChargeKeeper::take_replay() {
    return {journal_, std::exchange(unjournaled_, {})};
}

void ChargeKeeper::give_back(const std::vector<ReservationClose> &unwritten) {
    unjournaled_.insert(unjournaled_.begin(), unwritten.begin(), unwritten.end());
}

std::vector<ReservationClose> ChargeKeeper::Replay::run(Database &db) {
    return replay_charge_journal(db, journal, std::move(unjournaled));
}
