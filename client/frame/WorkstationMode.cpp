/*
 * Holds the mode table as compile-time data and finds a mode's row by its enumeration value, with
 * no search. Duty sets are bit masks: for visitor_login, duties(D::heartbeat, D::desktop_lock,
 * D::reservation_poll) is 1 | 2 | 8 = 11. A row with no window or title leaves the window's own,
 * so survey and registration keep the login's place and title. waiting and unavailable keep
 * visitor_cleanup without starting it, so it runs only if it already did. identifying, setup_login
 * and closing start and keep nothing, which stops every duty.
 */
#include "client/frame/WorkstationMode.h"

#include <array>
#include <cstddef>

namespace {

using D = DutyRole;
using S = ModeScreen;
using W = WindowMode;
using G = ModeGate;

constexpr const char *staff_title = "Kiolan - Animateur";
// One title for setup_login, setup and setup_offline, so moving between these three leaves the
// title the same.
constexpr const char *setup_title = "Kiolan - Paramétrage";

// clang-format off
constexpr std::array rows{
//  mode               name             screen            window              title                      started                                                        kept                                                    gate
    ModeRow{Mode::starting,      "starting",      S::waiting,       W::waiting,         nullptr,                   0,                                                             0,                                                      G::none},
    ModeRow{Mode::identifying,   "identifying",   S::none,          std::nullopt,       nullptr,                   0,                                                             0,                                                      G::none},
    ModeRow{Mode::waiting,       "waiting",       S::waiting,       W::waiting,         nullptr,                   duties(D::heartbeat),                                          duties(D::visitor_cleanup),                             G::none},
    ModeRow{Mode::unavailable,   "unavailable",   S::waiting,       W::waiting,         nullptr,                   duties(D::heartbeat),                                          duties(D::visitor_cleanup),                             G::none},
    ModeRow{Mode::visitor_login, "visitor_login", S::login,         W::visitor_login,   "Kiolan",                  duties(D::heartbeat, D::desktop_lock, D::reservation_poll),    0,                                                      G::clean_hand_over},
    ModeRow{Mode::staff_login,   "staff_login",   S::login,         W::staff,           staff_title,               duties(D::heartbeat),                                          0,                                                      G::clean_hand_over},
    ModeRow{Mode::setup_login,   "setup_login",   S::login,         W::staff,           setup_title,               0,                                                             0,                                                      G::clean_hand_over},
    ModeRow{Mode::survey,        "survey",        S::survey,        std::nullopt,       nullptr,                   0,                                                             duties(D::heartbeat, D::desktop_lock),                  G::login_offered},
    ModeRow{Mode::registration,  "registration",  S::registration,  std::nullopt,       nullptr,                   0,                                                             duties(D::heartbeat, D::desktop_lock, D::reservation_poll), G::login_offered},
    ModeRow{Mode::setup,         "setup",         S::setup,         W::staff,           setup_title,               0,                                                             duties(D::heartbeat),                                   G::none},
    ModeRow{Mode::setup_offline, "setup_offline", S::setup,         W::staff,           setup_title,               duties(D::database_retry),                                     0,                                                      G::none},
    ModeRow{Mode::session,       "session",       S::counter_strip, W::counter_strip,   "Kiolan - Compteur Temps", 0,                                                             duties(D::heartbeat, D::session_tick),                  G::none},
    ModeRow{Mode::staff_session, "staff_session", S::staff,         W::counter_strip,   "Kiolan Animateur",             duties(D::tray_keeper),                                        duties(D::heartbeat),                                   G::none},
    ModeRow{Mode::workshop,      "workshop",      S::staff,         W::counter_strip,   "Atelier en cours",        duties(D::tray_keeper, D::workshop_watch),                     duties(D::heartbeat),                                   G::none},
    ModeRow{Mode::closing,       "closing",       S::none,          std::nullopt,       nullptr,                   0,                                                             0,                                                      G::none},
};
// clang-format on

constexpr bool in_enumeration_order() {
    // Row i must hold the mode whose value is i, because mode_row indexes the array directly by
    // that value.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<std::size_t>(rows[i].mode) != i)
            return false;
    return true;
}
// A row moved out of place, or one left out before the last, breaks the order and stops the build
// here.
static_assert(in_enumeration_order(), "one row per mode, in the order of the enumeration");

} // namespace

// A constant-time lookup; the static_assert above keeps each index in step with its row's mode.
const ModeRow &mode_row(Mode mode) {
    return rows[static_cast<std::size_t>(mode)];
}

// With mode_table_end, a half-open range over every row, in enumeration order.
const ModeRow *mode_table_begin() {
    return rows.data();
}

const ModeRow *mode_table_end() {
    return rows.data() + rows.size();
}
