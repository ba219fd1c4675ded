/*
 * Reads memory and CPU figures for the database server process, this process and the whole
 * machine, from /proc and getrusage. The server process is found anew on each call through the
 * mysqld.pid file in the folder named by KIOLAN_DB_DIR. Kernel CPU counters are in clock ticks,
 * turned into seconds by dividing by sysconf(_SC_CLK_TCK).
 */
#include "bench/ProcessFigures.h"

#include "bench/ServerConnection.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

namespace {

// A file of the server process's /proc folder.
std::string server_proc_file(const char *name) {
    // environment throws when KIOLAN_DB_DIR is not set.
    std::ifstream pid_file(environment("KIOLAN_DB_DIR") + "/mysqld.pid");
    std::string pid;
    pid_file >> pid;
    return "/proc/" + pid + "/" + name;
}

} // namespace

long server_rss_kib() {
    std::ifstream status(server_proc_file("status"));
    std::string key;
    long value = 0;
    // Each status line reads as "Key: value kB"; only the VmRSS line's number is taken.
    while (status >> key) {
        if (key == "VmRSS:" && status >> value)
            return value;
        // Skips the rest of a line whose key was not the one wanted.
        status.ignore(4096, '\n');
    }
    return 0;
}

// From the server's /proc/PID/stat.
double server_cpu_seconds() {
    std::ifstream stat(server_proc_file("stat"));
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is between parentheses.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // i follows the kernel's field numbering from 3, so field 14 is utime and field 15 is stime,
    // both in ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double own_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// From /proc/stat.
double machine_busy_seconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    // The first line is the "cpu" total over all processors; idle and iowait are read only to
    // reach steal and are left out of the busy sum.
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    return static_cast<double>(user + nice + system + irq + softirq + steal) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace bench
