// A city's rooms on one database server: N simulated workstations run the
// client's own database routines on the client's schedule (the session's
// status poll each second, the heartbeat every 5 s, the pick-up poll every
// 30 s at the login, log-ins and session ends with their charge through the
// charge journal), each on a Database of its own with the client's connection
// mode and TLS setting, shared among a few threads. Time is not compressed.
// Prints one line of figures and stops by itself after --seconds.
//
// Run through bench/load-simulation.sh, which starts the server and names
// what else loaded the machine.
//
// Against a cluster (KIOLAN_TEST_DB_FURTHER_HOSTS of galera-cluster.sh's env.sh)
// each workstation has the other nodes as further hosts, and --kill-at runs
// --kill-command at that second of the run and --rejoin-command --rejoin-after
// seconds later: the report then tells the errors of the switch, when log-ins
// of the workstations that the killed node (--killed-host) served worked again,
// and whether every ended session's charge is in the database exactly once.

#include "bench/ConnectionWatch.h"
#include "bench/LoadCluster.h"
#include "bench/LoadDatabase.h"
#include "bench/LoadFigures.h"
#include "bench/LoadOptions.h"
#include "bench/LoadReport.h"
#include "bench/LoadSimulation.h"
#include "bench/LoadStation.h"
#include "bench/ProcessFigures.h"
#include "bench/ServerConnection.h"
#include "client/configuration/ConfigFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace bench;

int simulate(const LoadOptions &o) {
    create_load_database(o.workstations);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const Server admin = server_from_environment();
    if (!write_db_config(
            {load_database, QString::fromStdString(admin.host),
             QString::fromStdString(environment("KIOLAN_TEST_DB_STATION_USER")),
             QString::fromStdString(file_text(environment("KIOLAN_TEST_DB_STATION_PASSWORD_FILE")))}))
        throw std::runtime_error("cannot write the database configuration");

    std::vector<std::unique_ptr<LoadStation>> stations;
    for (int i = 1; i <= o.workstations; ++i)
        stations.push_back(std::make_unique<LoadStation>(i, LoadStation::settings(o, i)));
    const int threads = o.threads > 0 ? o.threads : std::max(4, o.workstations / 30);
    std::vector<std::vector<LoadStation *>> shares(static_cast<std::size_t>(threads));
    for (std::size_t i = 0; i < stations.size(); ++i)
        shares[i % shares.size()].push_back(stations[i].get());

    LoadFigures figures;
    ConnectionWatch watch;
    std::thread watcher([&watch] { watch.run(); });
    LoadReport report;
    report.rss_before_kib = server_rss_kib();
    const Clock::time_point begin = Clock::now();
    const double server_before = server_cpu_seconds(), own_before = own_cpu_seconds(),
                 machine_before = machine_busy_seconds();
    LoadSimulation simulation(o, figures);
    std::thread killer;
    if (o.kill_at >= 0)
        killer = std::thread([&o, begin] { kill_and_rejoin(o, begin); });
    std::vector<std::thread> runners;
    for (std::size_t t = 0; t < shares.size(); ++t)
        runners.emplace_back([&, t] { simulation.run(shares[t], static_cast<unsigned>(t) + 1); });
    for (std::thread &t : runners)
        t.join();
    const double server_cpu_end = server_cpu_seconds();
    const Clock::time_point end = Clock::now();
    report.server_cpu = server_cpu_end - server_before;
    report.own_cpu = own_cpu_seconds() - own_before;
    report.other_cpu = machine_busy_seconds() - machine_before - report.server_cpu - report.own_cpu;
    watch.stop = true;
    watcher.join();
    if (killer.joinable())
        killer.join();

    for (auto &share : shares)
        simulation.drain(share);
    report.steady = LoadReport::steady_figures(o, watch, server_cpu_end, end);
    report.seconds = std::chrono::duration<double>(end - begin).count();
    report.print(o, figures, watch);
    if (o.kill_at >= 0)
        print_switch(o, figures);
    const bool charges_ok = LoadReport::charges_match(o, figures.charges);
    return charges_ok && figures.charges_written == figures.sessions_ended ? 0 : 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    mysql_library_init(0, nullptr, nullptr);
    try {
        return simulate(LoadOptions::parse(argc, argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        return 1;
    }
}
