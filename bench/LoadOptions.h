#pragma once

#include <chrono>
#include <string>

namespace bench {

// The load simulator's clock: time is not compressed.
using Clock = std::chrono::steady_clock;

// The load simulator's command line, each option followed by its value.
struct LoadOptions {
    int workstations = 500;
    int seconds = 120;
    bool keep_connection = true;
    bool tls = false;
    int threads = 0;             // 0: one thread for every 30 workstations, at least 4
    double session_minutes = 30; // mean length of a session
    int login_gap_seconds = 20;  // the login screen between two sessions
    bool spread_hosts = false;
    std::string label;
    // The node killed during the run, and when; kill_at < 0: none.
    double kill_at = -1;
    double rejoin_after = 20;
    std::string kill_command, rejoin_command, killed_host;

    // Throws std::runtime_error on an unknown option.
    static LoadOptions parse(int argc, char **argv);
};

} // namespace bench
