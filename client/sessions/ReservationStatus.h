#pragma once

#include <cstdint>

// tab_resa's status_resa. A number the client does not know is kept as it is.
enum class ReservationStatus : std::int32_t {
    open = 0,
    charged = 1,   // closed, its minutes count against the visitor's credit
    uncharged = 2, // closed by staff, or a staff session's own row
};

inline bool is_closed(ReservationStatus status) {
    return status == ReservationStatus::charged || status == ReservationStatus::uncharged;
}

// status_resa as read from the database or the charge journal.
inline ReservationStatus reservation_status_of(std::int64_t status_resa) {
    return static_cast<ReservationStatus>(static_cast<std::int32_t>(status_resa));
}
