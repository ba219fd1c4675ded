#include "client/sessions/ChargeKeeper.h"

#include <algorithm>
#include <mutex>
#include <optional>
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

ReplayLeft ChargeKeeper::Replay::run(Database &db) {
    ReplayLeft left = replay_charge_journal(db, journal, std::move(unjournaled));
    if (!left.empty())
        left = replay_charge_journal(db, journal, std::move(left.unjournaled));
    return left;
}

bool ChargeKeeper::Held::names(std::uint32_t id_resa) const {
    const auto same_row = [id_resa](const ReservationClose &c) { return c.id_resa == id_resa; };
    if (std::any_of(unjournaled.begin(), unjournaled.end(), same_row))
        return true;
    std::optional<std::vector<ReservationClose>> entries;
    {
        const std::lock_guard lock(charge_journal_mutex());
        entries = journal.read();
    }
    // A journal that cannot be read may hold this row's close: it is not picked up.
    return !entries || std::any_of(entries->begin(), entries->end(), same_row);
}
