#pragma once

#include "client/sessions/ReservationStatus.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// The close of a session's reservation row: its charged minutes and status.
struct ReservationClose {
    std::uint32_t id_resa = 0;
    std::uint32_t duree_resa = 0;
    ReservationStatus status_resa = ReservationStatus::open;
    bool operator==(const ReservationClose &) const = default;
};

// What a reservation row's INSERT asks for, by which the row is found when its
// id is not known: the workstation, the account, the day and the start minute.
struct ReservationKey {
    std::uint32_t id_computer = 0;
    std::uint32_t id_user = 0;
    QDate date_resa;
    std::int32_t debut_resa = 0;
    bool operator==(const ReservationKey &) const = default;
};

// A row known by its key only, because its INSERT failed or its outcome is
// unknown. to_open: the row is still to be opened, with duree_resa as its
// duration (status open); otherwise the row, once there, is closed with
// duree_resa and status_resa.
struct KeyedRow {
    ReservationKey key;
    std::uint32_t duree_resa = 0;
    ReservationStatus status_resa = ReservationStatus::open;
    bool to_open = false;
    bool operator==(const KeyedRow &) const = default;
};

// One entry of the charge journal: a row closed by its id, or a row known by
// its key that is to be opened or closed.
using JournalEntry = std::variant<ReservationClose, KeyedRow>;

// The file in the client's folder that keeps the writes of reservation rows
// not yet made in the database, so that no charge is lost, and no session runs
// without its row, when the database cannot be reached. Readable and writable
// by its owner only; each entry is on the disk before append() returns.
class ChargeJournal {
public:
    static constexpr const char *file_name = "Journal_decomptes.txt";

    explicit ChargeJournal(QString path = file_name);

    // false when the entry could not be written to the disk.
    bool append(const JournalEntry &entry);
    bool append(const ReservationClose &close) { return append(JournalEntry(close)); }
    // The closes by id in the order they were appended; unreadable lines and
    // rows known by their key only are skipped.
    std::vector<ReservationClose> entries() const;
    // Every entry in the order appended (none when there is no journal);
    // nothing when the journal is there but could not be read.
    std::optional<std::vector<JournalEntry>> read() const;
    // Removes the first count entries (those written to the database), keeping
    // any appended since; the file is replaced whole, never left half written.
    bool remove_first(std::size_t count);
    // Removes, for each of these entries in turn, the first entry equal to it,
    // keeping every other: those written to the database, while entries may
    // have been appended or removed since they were read.
    bool remove(const std::vector<JournalEntry> &written);

private:
    // Reads the journal under its lock, changes its entries and replaces it
    // (removes it when none is left), the lock held throughout.
    bool rewrite(const std::function<void(std::vector<JournalEntry> &)> &change);

    QString path_;
};
