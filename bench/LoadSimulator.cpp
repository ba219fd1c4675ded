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

#include "bench/BenchSupport.h"
#include "client/database/ConfigFiles.h"
#include "client/database/Database.h"
#include "client/login/LoginCheck.h"
#include "client/plans/TimeCredit.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/PickUpQueries.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/Session.h"
#include "client/workstation/Heartbeat.h"
#include "platform/DatabaseHost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char *database = "kiolan_bench_load";
constexpr const char *espace = "Espace charge";

struct Options {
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
};

Options parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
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

// The shared tables with one espace without plans (unlimited time), one room,
// and a computer and a visitor account for each simulated workstation.
void create_database(int workstations) {
    const bench::Connection admin =
        bench::connect_utf8(bench::server_from_environment(), CLIENT_MULTI_STATEMENTS);
    bench::run_or_throw(admin.get(), std::string("DROP DATABASE IF EXISTS `") + database + "`");
    bench::run_or_throw(admin.get(), std::string("CREATE DATABASE `") + database + "` CHARACTER SET latin1");
    bench::run_or_throw(admin.get(), std::string("USE `") + database + "`");
    bench::run_or_throw(admin.get(), bench::file_text(KIOLAN_SOURCE_DIR "/db/schema.sql"));
    bench::run_or_throw(admin.get(), bench::file_text(KIOLAN_SOURCE_DIR "/db/workstation-grants.sql"));
    bench::run_or_throw(admin.get(), std::string("INSERT INTO tab_config VALUES (1, '") + espace + "', 0)");
    bench::run_or_throw(admin.get(), "INSERT INTO tab_salle VALUES (1, 'Salle', 1)");
    bench::run_or_throw(admin.get(), "INSERT INTO tab_config_logiciel (id_espace) VALUES (1)");
    std::string computers = "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                            "configurer_kiolan_computer) VALUES ";
    std::string users =
        "INSERT INTO tab_user (id_user, nom_user, login_user, pass_user, status_user) VALUES ";
    for (int i = 1; i <= workstations; ++i) {
        const std::string n = std::to_string(i), sep = i > 1 ? ", " : "";
        computers += sep + "(" + n + ", 'Poste " + n + "', 1, 1, 1)";
        users += sep + "(" + n + ", 'Visiteur " + n + "', 'v" + n + "', MD5('p" + n + "'), 1)";
    }
    bench::run_or_throw(admin.get(), computers);
    bench::run_or_throw(admin.get(), users);
}

// Statement latencies and errors, gathered by every thread.
struct Figures {
    std::mutex mutex;
    std::vector<double> latency_ms;
    long errors = 0;
    double first_error = -1, last_error = -1; // seconds since the start
    long sessions_ended = 0, charges_written = 0, logins = 0;
    // How late each event started after its time on the client's schedule.
    std::vector<double> lag_ms;
    // Each failure's reason: how often, and first and last seen (seconds since the start).
    struct Reason {
        long count = 0;
        double first = 0, last = 0;
    };
    std::map<std::string, Reason> reasons;
    // Each log-in: when, whether it worked, and whether the killed node served
    // the workstation when the kill came.
    struct Login {
        double at;
        bool ok, displaced;
    };
    std::vector<Login> login_attempts;
    // The charge of every ended session: its reservation row and minutes.
    std::map<std::uint32_t, std::uint32_t> charges;

    void add_reason(const QString &reason, double at) {
        const std::lock_guard lock(mutex);
        Reason &r = reasons[reason.toStdString()];
        if (r.count++ == 0)
            r.first = at;
        r.last = at;
    }

    void add_lag(double ms) {
        const std::lock_guard lock(mutex);
        lag_ms.push_back(ms);
    }

    void add(double ms, bool failed, double at) {
        const std::lock_guard lock(mutex);
        latency_ms.push_back(ms);
        if (!failed)
            return;
        ++errors;
        if (first_error < 0)
            first_error = at;
        last_error = at;
    }
};

enum class Kind { status_poll, heartbeat, pick_up_poll, login, session_end, start_up };

// One simulated workstation: its own Database (and so its own connection),
// its own charge journal, and where it is in the client's life.
struct Station {
    Station(int i, const DatabaseSettings &settings)
        : id(static_cast<std::uint32_t>(i)), login("v" + QString::number(i)),
          password("p" + QString::number(i)), db(settings),
          charges(ChargeJournal(QString("journal-%1.txt").arg(i))) {}
    std::uint32_t id; // its computer and its visitor account
    QString login, password;
    Database db;
    ChargeKeeper charges;
    bool in_session = false;
    bool displaced = false; // the killed node served it when the kill came
    std::uint32_t id_resa = 0, status = 0, elapsed = 0;
    Clock::time_point session_end;
};

struct Event {
    Clock::time_point at;
    Station *station;
    Kind kind;
    bool operator>(const Event &o) const { return at > o.at; }
};

class Simulation {
public:
    Simulation(const Options &o, Figures &f) : options_(o), figures_(f), start_(Clock::now()) {}

    // The life of the workstations given to one thread, until the end of the run.
    void run(std::vector<Station *> stations, unsigned seed) {
        std::mt19937 random(seed);
        std::priority_queue<Event, std::vector<Event>, std::greater<>> events;
        std::uniform_int_distribution<int> spread(0, 9999);
        for (Station *s : stations) {
            // Log-ins spread over the first 10 seconds.
            events.push({start_ + std::chrono::milliseconds(spread(random)), s, Kind::login});
            events.push({start_ + std::chrono::milliseconds(spread(random) / 2), s, Kind::heartbeat});
        }
        const Clock::time_point end = start_ + std::chrono::seconds(options_.seconds);
        // Bounded in time even when the work falls behind its schedule.
        while (!events.empty() && events.top().at < end && Clock::now() < end) {
            const Event e = events.top();
            events.pop();
            std::this_thread::sleep_until(e.at);
            figures_.add_lag(std::chrono::duration<double, std::milli>(Clock::now() - e.at).count());
            for (const Event &next : step(e, random))
                events.push(next);
        }
    }

    // Writes what the journals still hold, as a start-up once the database answers.
    void drain(std::vector<Station *> stations) {
        for (Station *s : stations)
            replay(*s);
    }

private:
    double since_start() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    // Runs one piece of work and keeps its latency and whether it failed.
    template <typename Work> void timed(Station &s, Work work) {
        if (options_.kill_at >= 0 && since_start() >= options_.kill_at && on_killed_node(s))
            s.displaced = true;
        const Clock::time_point begin = Clock::now();
        const bool failed = work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        figures_.add(ms, failed || s.db.work_failed(), since_start());
        if (s.db.work_failed())
            figures_.add_reason(s.db.last_error(), since_start());
    }

    bool on_killed_node(const Station &s) const {
        return s.db.serving_host() && s.db.serving_host()->text().toStdString() == options_.killed_host;
    }

    std::vector<Event> step(const Event &e, std::mt19937 &random) {
        Station &s = *e.station;
        switch (e.kind) {
        case Kind::status_poll:
            return status_poll(s, e.at);
        case Kind::heartbeat:
            timed(s, [&s] {
                write_heartbeat(s.db, s.id, QDateTime::currentDateTime());
                return false;
            });
            return {{e.at + 5s, &s, Kind::heartbeat}};
        case Kind::pick_up_poll:
            return pick_up_poll(s, e.at);
        case Kind::login:
            return log_in(s, e.at, random);
        case Kind::session_end:
            return end_session(s, e.at);
        case Kind::start_up:
            return start_up(s, e.at);
        }
        return {};
    }

    std::vector<Event> status_poll(Station &s, Clock::time_point at) {
        if (!s.in_session)
            return {};
        ++s.elapsed;
        timed(s, [&s] {
            if (const auto status = poll_reservation_status(s.db, s.id, s.id_resa))
                s.status = static_cast<std::uint32_t>(*status);
            return false;
        });
        if (at + 1s >= s.session_end)
            return {{s.session_end, &s, Kind::session_end}};
        return {{at + 1s, &s, Kind::status_poll}};
    }

    std::vector<Event> pick_up_poll(Station &s, Clock::time_point at) {
        if (s.in_session)
            return {};
        const QDateTime now = QDateTime::currentDateTime();
        timed(s, [&] {
            find_open_reservation(s.db, s.id, espace, now);
            return false;
        });
        timed(s, [&] {
            find_running_workshop(s.db, s.id, now);
            return false;
        });
        return {{at + 30s, &s, Kind::pick_up_poll}};
    }

    // The log-in's piece of work, then the session's reservation row opened.
    std::vector<Event> log_in(Station &s, Clock::time_point at, std::mt19937 &random) {
        const QDateTime now = QDateTime::currentDateTime();
        bool accepted = false;
        timed(s, [&] {
            const LoginCheck check = check_login(s.db, s.login, password_hash(s.password), s.id, false);
            accepted = std::holds_alternative<SessionAccount>(check);
            if (accepted)
                compute_credit(s.db, s.id, espace, now.date());
            return !accepted;
        });
        std::optional<std::uint32_t> id_resa;
        if (accepted)
            timed(s, [&] {
                id_resa = open_reservation(s.db, s.id, s.id, 90, now);
                return !id_resa;
            });
        {
            const std::lock_guard lock(figures_.mutex);
            figures_.login_attempts.push_back({since_start(), id_resa.has_value(), s.displaced});
        }
        if (!id_resa)
            return {{at + std::chrono::seconds(options_.login_gap_seconds), &s, Kind::login}};
        {
            const std::lock_guard lock(figures_.mutex);
            ++figures_.logins;
        }
        std::exponential_distribution<double> length(1.0 / (options_.session_minutes * 60));
        s.in_session = true;
        s.id_resa = *id_resa;
        s.status = 0;
        s.elapsed = 0;
        s.session_end = at + std::chrono::milliseconds(static_cast<long>(length(random) * 1000) + 1000);
        return {{at + 1s, &s, Kind::status_poll}};
    }

    // As the client ends a session: the charge into the journal first, then
    // the journal written by the start-up that follows.
    std::vector<Event> end_session(Station &s, Clock::time_point at) {
        s.in_session = false;
        s.charges.keep({s.id_resa, charged_minutes(s.elapsed), ReservationStatus::charged});
        {
            const std::lock_guard lock(figures_.mutex);
            ++figures_.sessions_ended;
            figures_.charges[s.id_resa] = charged_minutes(s.elapsed);
        }
        return start_up(s, at);
    }

    // The start-up after a session: the journal written, then the login; while
    // the database does not answer, tried again every 7 seconds as the client does.
    std::vector<Event> start_up(Station &s, Clock::time_point at) {
        bool written = false;
        timed(s, [&] {
            written = replay(s);
            return !written;
        });
        if (!written)
            return {{at + 7s, &s, Kind::start_up}};
        return {{at + std::chrono::seconds(options_.login_gap_seconds), &s, Kind::login},
                {at + 1s, &s, Kind::pick_up_poll}};
    }

    // true when nothing is left to write.
    bool replay(Station &s) {
        ChargeKeeper::Replay replay = s.charges.take_replay();
        const std::size_t before = replay.journal.entries().size() + replay.unjournaled.size();
        const ReplayLeft left = replay.run(s.db);
        const std::size_t after = left.journaled + left.unjournaled.size();
        s.charges.give_back(left.unjournaled);
        const std::lock_guard lock(figures_.mutex);
        figures_.charges_written += static_cast<long>(before - after);
        return after == 0;
    }

    const Options &options_;
    Figures &figures_;
    const Clock::time_point start_;
};

// The server process's CPU time (user and system), in seconds, from its /proc/PID/stat.
// A file of the server process's /proc folder.
std::string server_proc_file(const char *name) {
    std::ifstream pid_file(bench::environment("KIOLAN_DB_DIR") + "/mysqld.pid");
    std::string pid;
    pid_file >> pid;
    return "/proc/" + pid + "/" + name;
}

// The server process's resident memory, in KiB; 0 when it cannot be read.
long server_rss_kib() {
    std::ifstream status(server_proc_file("status"));
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> value)
            return value;
        status.ignore(4096, '\n');
    }
    return 0;
}

double server_cpu_seconds() {
    std::ifstream stat(server_proc_file("stat"));
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is between parentheses.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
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

// The machine's busy CPU time, in seconds, from /proc/stat.
double machine_busy_seconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    return static_cast<double>(user + nice + system + irq + softirq + steal) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The server's connections, asked once a second over a connection of its own.
struct ConnectionWatch {
    std::atomic<bool> stop = false;
    long peak_connected = 0, peak_new_per_second = 0;
    long connections_at_start = -1, connections_at_end = -1;
    long peak_rss_kib = 0;
    // The steady state, once every workstation has logged in: from then on,
    // the server's CPU time and connections made.
    Clock::time_point steady_from = Clock::now() + 30s;
    Clock::time_point steady_start;
    double steady_cpu_start = -1;
    long steady_connections_start = -1;

    static long status(MYSQL *m, const char *name) {
        const std::string sql = std::string("SHOW GLOBAL STATUS LIKE '") + name + "'";
        if (mysql_real_query(m, sql.data(), sql.size()) != 0)
            return -1;
        std::unique_ptr<MYSQL_RES, bench::Free> result(mysql_store_result(m));
        MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
        return row && row[1] ? std::atol(row[1]) : -1;
    }

    void run() {
        bench::Connection m;
        long previous = -1;
        while (!stop) {
            if (!m || mysql_ping(m.get()) != 0) {
                // A server stopped meanwhile: asked again once it is back.
                try {
                    m = bench::connect_utf8(bench::server_from_environment());
                } catch (const std::exception &) {
                    m.reset();
                    previous = -1;
                    std::this_thread::sleep_for(1s);
                    continue;
                }
            }
            observe(m.get(), previous);
            std::this_thread::sleep_for(1s);
        }
    }

    void observe(MYSQL *m, long &previous) {
        const long connected = status(m, "Threads_connected"), made = status(m, "Connections");
        peak_connected = std::max(peak_connected, connected);
        peak_rss_kib = std::max(peak_rss_kib, server_rss_kib());
        if (previous >= 0 && made >= previous)
            peak_new_per_second = std::max(peak_new_per_second, made - previous);
        if (connections_at_start < 0)
            connections_at_start = made;
        connections_at_end = made;
        previous = made;
        if (steady_cpu_start < 0 && Clock::now() >= steady_from) {
            steady_start = Clock::now();
            steady_cpu_start = server_cpu_seconds();
            steady_connections_start = made;
        }
    }
};

double percentile(std::vector<double> &values, double p) {
    if (values.empty())
        return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
    return values[k];
}

// The reservation rows closed with their charge: each row's minutes.
std::map<std::uint32_t, std::uint32_t> closed_rows() {
    const bench::Connection admin = bench::connect_utf8(bench::server_from_environment());
    bench::run_or_throw(admin.get(), std::string("USE `") + database + "`");
    const std::string sql = "SELECT id_resa, duree_resa FROM tab_resa WHERE status_resa = 1";
    if (mysql_real_query(admin.get(), sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(admin.get()));
    std::unique_ptr<MYSQL_RES, bench::Free> result(mysql_store_result(admin.get()));
    std::map<std::uint32_t, std::uint32_t> rows;
    while (MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr)
        rows[static_cast<std::uint32_t>(std::atol(row[0]))] = static_cast<std::uint32_t>(std::atol(row[1]));
    return rows;
}

// Every ended session's charge in its row, and no other row closed: prints
// what differs; true when nothing does.
bool charges_match(const Options &o, const std::map<std::uint32_t, std::uint32_t> &expected) {
    const std::map<std::uint32_t, std::uint32_t> closed = closed_rows();
    long missing = 0, wrong = 0, unexpected = 0;
    for (const auto &[id, minutes] : expected) {
        const auto row = closed.find(id);
        if (row == closed.end())
            ++missing;
        else if (row->second != minutes)
            ++wrong;
    }
    for (const auto &[id, minutes] : closed)
        unexpected += expected.count(id) == 0 ? 1 : 0;
    std::printf("%-22s charges: %zu sessions ended, %zu rows closed, %ld missing, %ld with other minutes, "
                "%ld closed that no session ended\n",
                o.label.c_str(), expected.size(), closed.size(), missing, wrong, unexpected);
    return missing == 0 && wrong == 0 && unexpected == 0;
}

// The servers of the environment after the configuration file's: a cluster's other nodes.
std::vector<platform::DatabaseHost> further_hosts_from_environment() {
    const char *list = std::getenv("KIOLAN_TEST_DB_FURTHER_HOSTS");
    const auto hosts = platform::parse_database_hosts(QString(list ? list : ""));
    if (!hosts)
        throw std::runtime_error(std::string("KIOLAN_TEST_DB_FURTHER_HOSTS holds no list of hosts: ") + list);
    return *hosts;
}

// Each workstation spreads by a name of its own, as each real one by its host name.
DatabaseSettings settings_of(const Options &o, int station) {
    DatabaseSettings settings;
    settings.keep_connection = o.keep_connection;
    settings.tls_required = o.tls;
    settings.tls_ca = QString::fromStdString(bench::environment("KIOLAN_TEST_DB_TLS_CA"));
    settings.further_hosts = further_hosts_from_environment();
    settings.spread_hosts = o.spread_hosts;
    settings.spread_key = QString("poste-%1").arg(station);
    return settings;
}

// The kill of a node and its start again, on the run's clock.
void kill_and_rejoin(const Options &o, Clock::time_point start) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(o.kill_at));
    std::printf("# %.1f s: %s\n", o.kill_at, o.kill_command.c_str());
    std::fflush(stdout);
    if (std::system(o.kill_command.c_str()) != 0)
        std::fprintf(stderr, "bench_load: the kill command failed\n");
    std::this_thread::sleep_for(std::chrono::duration<double>(o.rejoin_after));
    const Clock::time_point rejoin = Clock::now();
    const int status = std::system(o.rejoin_command.c_str());
    std::printf("# %.1f s: %s, done after %.1f s%s\n", std::chrono::duration<double>(rejoin - start).count(),
                o.rejoin_command.c_str(), std::chrono::duration<double>(Clock::now() - rejoin).count(),
                status == 0 ? "" : " (failed)");
    std::fflush(stdout);
}

// The errors seen from the kill on, and the log-ins around it.
void print_switch(const Options &o, const Figures &f) {
    for (const auto &[reason, r] : f.reasons)
        std::printf("%-22s error x%ld from %.1f s to %.1f s: %s\n", o.label.c_str(), r.count, r.first, r.last,
                    reason.c_str());
    double first_ok_moved = -1, last_failed = -1;
    long ok_within_10 = 0, failed_after = 0, ok_after = 0;
    for (const Figures::Login &l : f.login_attempts) {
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
        if (l.displaced && (first_ok_moved < 0 || l.at - o.kill_at < first_ok_moved))
            first_ok_moved = l.at - o.kill_at;
    }
    std::printf(
        "%-22s log-ins after the kill: %ld worked (%ld within 10 s), %ld failed (the last %.1f s after "
        "it); the first that worked for a workstation the killed node had served: %.1f s after it\n",
        o.label.c_str(), ok_after, ok_within_10, failed_after, last_failed, first_ok_moved);
}

// The steady state's server CPU seconds per workstation-hour and connections made per second.
std::pair<double, double> steady_figures(const Options &o, const ConnectionWatch &w, double server_cpu_end,
                                         Clock::time_point end) {
    if (w.steady_cpu_start < 0)
        return {-1, -1};
    const double seconds = std::chrono::duration<double>(end - w.steady_start).count();
    return {(server_cpu_end - w.steady_cpu_start) / (o.workstations * seconds / 3600.0),
            static_cast<double>(w.connections_at_end - w.steady_connections_start) / seconds};
}

void print_report(const Options &o, Figures &f, const ConnectionWatch &w, double server_cpu, double own_cpu,
                  double other_cpu, long rss_before_kib, std::pair<double, double> steady, double seconds) {
    const double hours = o.workstations * seconds / 3600.0;
    std::vector<double> &l = f.latency_ms;
    const double max = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
    const double median = percentile(l, 0.5), p99 = percentile(l, 0.99);
    std::printf("%-22s ws=%-5d conn=%-8s tls=%-8s pieces=%-7zu median=%6.2fms p99=%7.2fms max=%8.1fms "
                "schedule_lag_p99=%7.1fms "
                "errors=%-4ld server_cpu_s_per_ws_hour=%7.3f server_cpu=%6.1fs peak_connected=%-5ld "
                "connections_per_s=%7.1f peak_new_per_s=%-5ld simulator_cpu=%6.1fs other_cpu=%6.1fs "
                "steady_server_cpu_s_per_ws_hour=%7.3f steady_connections_per_s=%7.1f "
                "server_rss_mib=%ld->%ld logins=%ld sessions_ended=%ld charges_written=%ld first_error=%.0fs "
                "last_error=%.0fs\n",
                o.label.c_str(), o.workstations, o.keep_connection ? "kept" : "per_work",
                o.tls ? "required" : "off", l.size(), median, p99, max, percentile(f.lag_ms, 0.99), f.errors,
                server_cpu / hours, server_cpu, w.peak_connected - 1 /* the watch's own */,
                static_cast<double>(w.connections_at_end - w.connections_at_start) / seconds,
                w.peak_new_per_second, own_cpu, other_cpu, steady.first, steady.second, rss_before_kib / 1024,
                w.peak_rss_kib / 1024, f.logins, f.sessions_ended, f.charges_written, f.first_error,
                f.last_error);
}

int simulate(const Options &o) {
    create_database(o.workstations);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const bench::Server admin = bench::server_from_environment();
    if (!write_db_config({database, QString::fromStdString(admin.host),
                          QString::fromStdString(bench::environment("KIOLAN_TEST_DB_STATION_USER")),
                          QString::fromStdString(
                              bench::file_text(bench::environment("KIOLAN_TEST_DB_STATION_PASSWORD_FILE")))}))
        throw std::runtime_error("cannot write the database configuration");

    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 1; i <= o.workstations; ++i)
        stations.push_back(std::make_unique<Station>(i, settings_of(o, i)));
    const int threads = o.threads > 0 ? o.threads : std::max(4, o.workstations / 30);
    std::vector<std::vector<Station *>> shares(static_cast<std::size_t>(threads));
    for (std::size_t i = 0; i < stations.size(); ++i)
        shares[i % shares.size()].push_back(stations[i].get());

    Figures figures;
    ConnectionWatch watch;
    std::thread watcher([&watch] { watch.run(); });
    const long rss_before = server_rss_kib();
    const Clock::time_point begin = Clock::now();
    const double server_before = server_cpu_seconds(), own_before = own_cpu_seconds(),
                 machine_before = machine_busy_seconds();
    Simulation simulation(o, figures);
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
    const double server_cpu = server_cpu_end - server_before, own_cpu = own_cpu_seconds() - own_before,
                 machine = machine_busy_seconds() - machine_before;
    watch.stop = true;
    watcher.join();
    if (killer.joinable())
        killer.join();

    for (auto &share : shares)
        simulation.drain(share);
    print_report(o, figures, watch, server_cpu, own_cpu, machine - server_cpu - own_cpu, rss_before,
                 steady_figures(o, watch, server_cpu_end, end),
                 std::chrono::duration<double>(end - begin).count());
    if (o.kill_at >= 0)
        print_switch(o, figures);
    const bool charges_ok = charges_match(o, figures.charges);
    return charges_ok && figures.charges_written == figures.sessions_ended ? 0 : 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    mysql_library_init(0, nullptr, nullptr);
    try {
        return simulate(parse(argc, argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        return 1;
    }
}
