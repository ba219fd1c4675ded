/*
 * Helpers for running the load simulator against a cluster. They read the further nodes from the
 * environment, kill one node at a set moment and later run the rejoin command, and sum up how
 * log-ins fared around that switch. kill_and_rejoin blocks its calling thread until the rejoin
 * command returns. print_switch reads the login attempts and failure reasons that the simulation
 * collected in LoadFigures.
 */
#include "bench/LoadCluster.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

// An unset variable is handed to the parser as empty text, and any text the parser rejects becomes
// a std::runtime_error.
std::vector<platform::DatabaseHost> further_hosts_from_environment() {
    const char *list = std::getenv("KIOLAN_TEST_DB_FURTHER_HOSTS");
    const auto hosts = platform::parse_database_hosts(QString(list ? list : ""));
    if (!hosts)
        throw std::runtime_error(std::string("KIOLAN_TEST_DB_FURTHER_HOSTS holds no list of hosts: ") + list);
    return *hosts;
}

void kill_and_rejoin(const LoadOptions &o, Clock::time_point start) {
    // The wait is measured from the run's start, so the kill lands kill_at seconds into the run;
    // the double duration keeps fractional seconds.
    std::this_thread::sleep_until(start + std::chrono::duration<double>(o.kill_at));
    std::printf("# %.1f s: %s\n", o.kill_at, o.kill_command.c_str());
    std::fflush(stdout);
    // A failing kill command is only reported on stderr, and the rejoin still follows rejoin_after
    // seconds later.
    if (std::system(o.kill_command.c_str()) != 0)
        std::fprintf(stderr, "bench_load: the kill command failed\n");
    std::this_thread::sleep_for(std::chrono::duration<double>(o.rejoin_after));
    // The rejoin's start is taken before the command runs, so the line can give both its offset
    // from the start and how long the command took.
    const Clock::time_point rejoin = Clock::now();
    const int status = std::system(o.rejoin_command.c_str());
    std::printf("# %.1f s: %s, done after %.1f s%s\n", std::chrono::duration<double>(rejoin - start).count(),
                o.rejoin_command.c_str(), std::chrono::duration<double>(Clock::now() - rejoin).count(),
                status == 0 ? "" : " (failed)");
    std::fflush(stdout);
}

void print_switch(const LoadOptions &o, const LoadFigures &f) {
    for (const auto &[reason, r] : f.reasons)
        std::printf("%-22s error x%ld from %.1f s to %.1f s: %s\n", o.label.c_str(), r.count, r.first, r.last,
                    reason.c_str());
    // -1 stands for none seen, and it is printed as it is when no such log-in happened.
    double first_ok_moved = -1, last_failed = -1;
    long ok_within_10 = 0, failed_after = 0, ok_after = 0;
    // Only attempts at or after kill_at count, timed from the kill. For example, a log-in at 47.5
    // s with kill_at 40 is 7.5 s after it, inside the 10-second window.
    for (const LoadFigures::Login &l : f.login_attempts) {
        if (l.at < o.kill_at)
            continue;
        if (!l.ok) {
            ++failed_after;
            last_failed = std::max(last_failed, l.at - o.kill_at);
            continue;
        }
        ++ok_after;
        if (l.at - o.kill_at <= 10)
            ++ok_within_10;
        // Keeps the earliest working log-in of a workstation marked displaced, that is, one whose
        // connection was on the killed host once the kill time had passed.
        if (l.displaced && (first_ok_moved < 0 || l.at - o.kill_at < first_ok_moved))
            first_ok_moved = l.at - o.kill_at;
    }
    std::printf(
        "%-22s log-ins after the kill: %ld worked (%ld within 10 s), %ld failed (the last %.1f s after "
        "it); the first that worked for a workstation the killed node had served: %.1f s after it\n",
        o.label.c_str(), ok_after, ok_within_10, failed_after, last_failed, first_ok_moved);
}

} // namespace bench
