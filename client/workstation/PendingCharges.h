#pragma once

// What the charge journal held for this workstation when a start-up read it,
// after writing what it could: a login is put up only over a journal that
// could be read and holds no close of this workstation's still to write.
struct PendingCharges {
    bool journal_read = false;
    bool none_pending = false;
};
