#pragma once

#include "client/frame/WindowMode.h"

#include <cstdint>
#include <optional>

// What the workstation is doing, as the person in front of it sees it. Each
// mode has one row in the table below: the screen it shows, how the window is
// placed, its title, which duties run, and what it requires. ModeKeeper is the
// only one that changes them.
enum class Mode {
    starting,      // the waiting screen while the update check runs
    identifying,   // a start-up's look-ups: no screen
    waiting,       // the end of a session: the waiting screen while the clean-up runs
    unavailable,   // a clean-up that failed: "Poste momentanément indisponible", tried again
    visitor_login, // the full-screen login of a visitor workstation
    staff_login,   // the staff-only login of a staff workstation
    setup_login,   // the staff-only login that leads to the set-up screen
    survey,        // the survey after a visitor's login
    registration,  // the registration form, from the visitor login
    setup,         // the set-up screen, the database answering
    setup_offline, // the set-up screen with the database out of reach, the retry running
    session,       // a visitor's session: the counter strip
    staff_session, // staff use the workstation: the window in the tray or the small staff window
    workshop,      // a workshop uses the workstation, the same way
    closing,       // the client quits
};

// The screens a mode may show, whatever their type.
enum class ModeScreen { none, waiting, login, survey, registration, setup, counter_strip, staff };

// The client's periodic duties that the modes start and stop.
enum class DutyRole : std::uint8_t {
    heartbeat,
    desktop_lock,
    visitor_cleanup,
    reservation_poll,
    session_tick,
    workshop_watch,
    tray_keeper,
    database_retry,
};
using DutySet = std::uint16_t;
constexpr DutySet duty_bit(DutyRole role) {
    return static_cast<DutySet>(1u << static_cast<unsigned>(role));
}
template <typename... Roles> constexpr DutySet duties(Roles... roles) {
    return static_cast<DutySet>((DutySet{0} | ... | duty_bit(roles)));
}

// What a mode needs before it can be entered.
enum class ModeGate {
    none,            // any time
    clean_hand_over, // a login: only for a CleanHandOver made now
    login_offered,   // a screen of the login's (survey, registration): only while its hand-over holds
};

struct ModeRow {
    Mode mode;
    const char *name;
    ModeScreen screen;
    std::optional<WindowMode> window; // none: the window stays as it is
    const char *title;                // nullptr: the title stays as it is
    DutySet started;                  // started on entry
    DutySet kept;                     // left as they are; every other duty is stopped
    ModeGate gate;
};

const ModeRow &mode_row(Mode mode);
// Every row, in the order of the enumeration.
const ModeRow *mode_table_begin();
const ModeRow *mode_table_end();
