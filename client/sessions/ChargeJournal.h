#pragma once

#include "client/sessions/ReservationStatus.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The close of a session's reservation row: its charged minutes and status.
struct ReservationClose {
    std::uint32_t id_resa = 0;
    std::uint32_t duree_resa = 0;
    ReservationStatus status_resa = ReservationStatus::open;
    bool operator==(const ReservationClose &) const = default;
};

// The file in the client's folder that keeps the closes of reservation rows
// not yet written to the database, so that no charge is lost when the
// database cannot be reached at the end of a session. Readable and writable
// by its owner only; each entry is on the disk before append() returns.
class ChargeJournal {
public:
    static constexpr const char *file_name = "Journal_decomptes.txt";

    explicit ChargeJournal(QString path = file_name);

    // false when the entry could not be written to the disk.
    bool append(const ReservationClose &entry);
    // The entries in the order they were appended; unreadable lines are skipped.
    std::vector<ReservationClose> entries() const;
    // The same, or none when the journal exists but cannot be read: nothing
    // can then be said of the closes it holds.
    std::optional<std::vector<ReservationClose>> read() const;
    // Removes the first count entries (those written to the database), keeping
    // any appended since; the file is replaced whole, never left half written.
    bool remove_first(std::size_t count);

private:
    QString path_;
};
