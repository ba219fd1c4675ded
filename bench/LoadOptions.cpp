/*
 * Reads the load simulator's command line as key-value pairs over the defaults from the
 * LoadOptions field initialisers. A key that is not known stops parsing with a std::runtime_error.
 */
#include "bench/LoadOptions.h"

#include <stdexcept>

namespace bench {

LoadOptions LoadOptions::parse(int argc, char **argv) {
    LoadOptions o;
    // Steps two at a time from argv[1]; a trailing key without a value is skipped, because its
    // value would lie outside argc.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        // Numbers go through stoi and stod, which throw on text that is not a number. --connection
        // keeps connections for any value but per_work, while --tls and --host-order turn on only
        // for required and spread.
        if (key == "--workstations")
            o.workstations = std::stoi(value);
        else if (key == "--seconds")
            o.seconds = std::stoi(value);
        else if (key == "--connection")
            o.keep_connection = value != "per_work";
        else if (key == "--tls")
            o.tls = value == "required";
        else if (key == "--threads")
            o.threads = std::stoi(value);
        else if (key == "--session-minutes")
            o.session_minutes = std::stod(value);
        else if (key == "--label")
            o.label = value;
        else if (key == "--login-gap")
            o.login_gap_seconds = std::stoi(value);
        else if (key == "--host-order")
            o.spread_hosts = value == "spread";
        else if (key == "--kill-at")
            o.kill_at = std::stod(value);
        else if (key == "--rejoin-after")
            o.rejoin_after = std::stod(value);
        else if (key == "--kill-command")
            o.kill_command = value;
        else if (key == "--rejoin-command")
            o.rejoin_command = value;
        else if (key == "--killed-host")
            o.killed_host = value;
        else
            throw std::runtime_error("unknown option " + key);
    }
    return o;
}

} // namespace bench
