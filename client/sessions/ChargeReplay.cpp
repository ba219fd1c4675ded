#include "client/sessions/ChargeReplay.h"

#include "client/sessions/ReservationQueries.h"

#include <algorithm>
#include <optional>

namespace {

// Removes the first entry equal to each of these, when there is one.
void remove_each(std::vector<JournalEntry> &entries, const std::vector<JournalEntry> &removed) {
    for (const JournalEntry &entry : removed)
        if (const auto found = std::find(entries.begin(), entries.end(), entry); found != entries.end())
            entries.erase(found);
}

// The entries still to write. Those written before and not removed from the
// file since are removed now, or at least not written again; the journal read
// under its lock.
std::optional<std::vector<JournalEntry>> entries_to_write(ChargeJournal &journal,
                                                          UnforgottenEntries &unforgotten) {
    const std::lock_guard lock(charge_journal_mutex());
    if (!unforgotten.empty() && journal.remove(unforgotten))
        unforgotten.clear();
    std::optional<std::vector<JournalEntry>> entries = journal.read();
    if (entries)
        remove_each(*entries, unforgotten);
    return entries;
}

// Entries appended meanwhile are kept: the file is read again under its lock,
// and only the entries written are removed. When the file cannot be changed,
// they are remembered as written, so that a later replay does not write them
// again over what the database holds since (a row closed from elsewhere, a
// later session's charge).
void forget_written(ChargeJournal &journal, const std::vector<JournalEntry> &written,
                    UnforgottenEntries &unforgotten) {
    if (written.empty())
        return;
    const std::lock_guard lock(charge_journal_mutex());
    if (!journal.remove(written))
        unforgotten.insert(unforgotten.end(), written.begin(), written.end());
}

} // namespace

ReplayLeft replay_charge_journal(Database &db, ChargeJournal &journal, std::vector<JournalEntry> unjournaled,
                                 UnforgottenEntries &unforgotten) {
    const std::optional<std::vector<JournalEntry>> kept = entries_to_write(journal, unforgotten);
    // A journal that cannot be read may hold any close: nothing counts as written.
    if (!kept)
        return {1, std::move(unjournaled)};
    std::vector<JournalEntry> written;
    for (const JournalEntry &entry : *kept) {
        if (!write_journal_entry(db, entry))
            break;
        written.push_back(entry);
    }
    forget_written(journal, written, unforgotten);
    if (written.size() < kept->size())
        return {kept->size() - written.size(), std::move(unjournaled)};
    const auto first_failed =
        std::find_if(unjournaled.begin(), unjournaled.end(),
                     [&db](const JournalEntry &e) { return !write_journal_entry(db, e); });
    unjournaled.erase(unjournaled.begin(), first_failed);
    return {0, std::move(unjournaled)};
}

std::mutex &charge_journal_mutex() {
    static std::mutex mutex;
    return mutex;
}
