#pragma once

#include <cstdint>

// The kind of an account, as tab_user's status_user stores it. A number the
// client does not know is kept as it is: such an account can do nothing here.
enum class AccountKind : std::uint32_t {
    none = 0,
    visitor = 1,        // "usager"
    locked_visitor = 2, // a visitor whose account is locked
    staff = 3,          // "animateur"
    senior_staff = 4,   // "administrateur"
};

inline bool is_staff(AccountKind kind) {
    return kind == AccountKind::staff || kind == AccountKind::senior_staff;
}

// status_user as read from the database.
inline AccountKind account_kind_of(std::int64_t status_user) {
    return static_cast<AccountKind>(static_cast<std::uint32_t>(status_user));
}
