#pragma once

#include "bench/LoadFigures.h"
#include "bench/LoadOptions.h"
#include "platform/DatabaseHost.h"

#include <vector>

namespace bench {

// The load simulator against a cluster: the other nodes, the kill of one of
// them during the run and what the workstations saw of the switch.

// The servers of the environment after the configuration file's: a cluster's
// other nodes (KIOLAN_TEST_DB_FURTHER_HOSTS of galera-cluster.sh's env.sh).
std::vector<platform::DatabaseHost> further_hosts_from_environment();

// Runs the kill command at --kill-at of the run and the rejoin command
// --rejoin-after seconds later, saying when each ran.
void kill_and_rejoin(const LoadOptions &o, Clock::time_point start);

// The errors seen from the kill on, and the log-ins around it.
void print_switch(const LoadOptions &o, const LoadFigures &f);

} // namespace bench
