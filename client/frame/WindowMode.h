#pragma once

// How the main window is placed and sized for what it shows.
enum class WindowMode {
    visitor_login = 1, // full screen, no border: the locked workstation
    staff = 2,         // 950 x 600: staff login, set-up login, set-up screen
    counter_strip = 3, // 319 x 200 in the top right corner during a session, fixed, above all, no focus
    waiting = 4,       // 900 x 400 in the middle: the waiting screen
};
