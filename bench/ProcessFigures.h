#pragma once

namespace bench {

// What the processes of the machine spent, from /proc and getrusage.

// The database server's resident memory, in KiB; 0 when it cannot be read.
long server_rss_kib();
// The database server's CPU time (user and system), in seconds.
double server_cpu_seconds();
// This process's CPU time (user and system), in seconds.
double own_cpu_seconds();
// The machine's busy CPU time, in seconds.
double machine_busy_seconds();

} // namespace bench
