/*
 * Runs one fault campaign end to end and checks it. run_campaign creates a fresh database through
 * the administrator's socket, puts one relay in front of each server, and starts one workstation
 * process per station that reaches the servers only through those relays. It then runs two
 * threads: a web application that writes bookings, closures and workshops once a second, and a
 * schedule that injects one fault at a time until the settle time. After the full length it sets
 * the shared over flag, stops the workstations with SIGTERM, saves the fault list to faults.txt
 * and hands everything to check_campaign. check_again repeats only the check from that file and
 * the database.
 */
#include "bench/CampaignConductor.h"

#include "bench/CampaignChecker.h"
#include "bench/CampaignProxy.h"
#include "bench/CampaignStation.h"
#include "bench/ServerConnection.h"

#include <QDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
// The one name used to create the database, given to each workstation in KIOLAN_CAMPAIGN_DATABASE,
// and selected by every later administrator connection, including check_again's.
constexpr const char *database = "kiolan_campaign";

std::string number(std::int64_t n) {
    return std::to_string(n);
}

// The server's administrator, by its socket (as scripts/db-server.sh's sql does).
bench::Connection administrator(const std::string &socket, const char *db = nullptr) {
    // The options go before the connect so the 60-second read and write timeouts bound each query
    // against a stalled or locked server. With a null host the socket path is used.
    bench::Connection m(mysql_init(nullptr));
    const unsigned timeout = 60;
    mysql_options(m.get(), MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(m.get(), MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    mysql_options(m.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // CLIENT_MULTI_STATEMENTS lets create_database send the schema and grants files each as a
    // single query.
    if (!mysql_real_connect(m.get(), nullptr, "root", nullptr, db, 0, socket.c_str(),
                            CLIENT_MULTI_STATEMENTS))
        throw std::runtime_error(std::string("administrator: ") + mysql_error(m.get()));
    return m;
}

// The first of the servers (a cluster's nodes) whose administrator connects.
bench::Connection administrator(const std::vector<std::string> &sockets, const char *db = nullptr) {
    // Tries the sockets in order and returns the first connection that succeeds. Each failure's
    // message is appended after a space, so the final error names every server's reason; with no
    // sockets the message ends after the colon.
    std::string errors;
    for (const std::string &socket : sockets) {
        try {
            return administrator(socket, db);
        } catch (const std::exception &e) {
            errors += std::string(" ") + e.what();
        }
    }
    throw std::runtime_error("no server answers:" + errors);
}

// The servers' sockets: the cluster's nodes in order, or the one server.
std::vector<std::string> server_sockets(bool cluster) {
    if (!cluster)
        return {bench::environment("MYSQL_UNIX_PORT")};
    std::vector<std::string> sockets;
    // A whitespace-separated list, kept in the order the environment gives it; node n of the
    // cluster scripts is sockets[n-1].
    std::istringstream list(bench::environment("KIOLAN_TEST_GALERA_SOCKETS"));
    for (std::string s; list >> s;)
        sockets.push_back(s);
    return sockets;
}

// Returns the first column of every row as an integer, NULL as 0. A statement with no result set
// gives an empty vector, so only queries that always return a row, such as COUNT(*), may be
// indexed at [0] by callers.
std::vector<std::int64_t> numbers(MYSQL *m, const std::string &sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(m));
    std::unique_ptr<MYSQL_RES, bench::Free> result(mysql_store_result(m));
    std::vector<std::int64_t> values;
    if (!result)
        return values;
    while (MYSQL_ROW row = mysql_fetch_row(result.get()))
        values.push_back(row[0] ? std::atoll(row[0]) : 0);
    return values;
}

// The shared tables: one espace with plans, the survey, the count-down and the
// automatic end; a computer, a visitor, a booked visitor and a staff account
// for each workstation; and the log that the triggers keep of every write to
// tab_resa, with who wrote it, which the checker reads.
void create_database(MYSQL *m, const CampaignOptions &o) {
    using namespace campaign_accounts;
    // Dropping first means each campaign starts from empty tables, with no rows, triggers or log
    // left from an earlier run.
    bench::run_or_throw(m, std::string("DROP DATABASE IF EXISTS `") + database + "`");
    bench::run_or_throw(m, std::string("CREATE DATABASE `") + database + "` CHARACTER SET latin1");
    // USE makes the schema, the grants and create_write_log's triggers land in the campaign
    // database rather than the server's default.
    bench::run_or_throw(m, std::string("USE `") + database + "`");
    bench::run_or_throw(m, bench::file_text(o.source + "/db/schema.sql"));
    bench::run_or_throw(m, bench::file_text(o.source + "/db/workstation-grants.sql"));
    bench::run_or_throw(m, "INSERT INTO tab_config (id_espace, nom_espace, activation_forfait) "
                           "VALUES (1, 'Espace campagne', 1)");
    bench::run_or_throw(m, "INSERT INTO tab_salle VALUES (1, 'Salle', 1)");
    bench::run_or_throw(m,
                        "INSERT INTO tab_config_logiciel (id_espace, config_menu_logiciel, "
                        "page_renseignement_logiciel, affichage_temps_logiciel, deconnexion_auto_logiciel) "
                        "VALUES (1, 1, 1, 1, 1)");
    bench::run_or_throw(m,
                        "INSERT INTO tab_utilisation (nom_utilisation) VALUES ('Bureautique'), ('Internet')");
    bench::run_or_throw(
        m, "INSERT INTO tab_forfait (id_forfait, nom_forfait, type_forfait, nombre_temps_affectation, "
           "unite_temps_affectation, frequence_temps_affectation, status_forfait, date_debut_forfait, "
           "temps_forfait_illimite) VALUES (1, 'Journée', 1, 600, 1, 1, 1, '2020-01-01', 1), "
           "(2, 'Trois minutes', 1, 3, 1, 1, 1, '2020-01-01', 1)");
    bench::run_or_throw(m, "INSERT INTO rel_forfait_espace (id_forfait, id_espace) VALUES (1, 1), (2, 1)");
    std::string computers = "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                            "configurer_kiolan_computer, adresse_mac_computer) VALUES ";
    std::string users =
        "INSERT INTO tab_user (id_user, nom_user, login_user, pass_user, status_user) VALUES ";
    std::string plans = "INSERT INTO rel_forfait_user (id_forfait, id_user) VALUES ";
    // For station i: computer i, visitor i (login vi, password pi), booked account booked_offset+i
    // (bi, ri) and staff account staff_offset+i (si, qi, status 3). The visitor gets plan 2 when
    // short_credit(i), else plan 1; the booked account always gets plan 1. The three INSERTs are
    // built in this one pass and sent once each.
    for (int i = 1; i <= o.stations; ++i) {
        const std::string n = number(i), sep = i > 1 ? ", " : "";
        char mac[32];
        // The station number fills the last two bytes in hex, e.g. i = 300 gives 300/256 = 1 and
        // 300%256 = 44, so 02-00-00-00-01-2C.
        std::snprintf(mac, sizeof mac, "02-00-00-00-%02X-%02X", i / 256, i % 256);
        computers += sep + "(" + n + ", 'Poste " + n + "', 1, 1, 1, '" + mac + "')";
        users += sep + "(" + n + ", 'Visiteur " + n + "', 'v" + n + "', MD5('p" + n + "'), 1), (" +
                 number(booked_offset + i) + ", 'Réservé " + n + "', 'b" + n + "', MD5('r" + n + "'), 1), (" +
                 number(staff_offset + i) + ", 'Animateur " + n + "', 's" + n + "', MD5('q" + n + "'), 3)";
        plans += sep + "(" + (short_credit(i) ? "2" : "1") + ", " + n + "), (1, " +
                 number(booked_offset + i) + ")";
    }
    bench::run_or_throw(m, computers);
    bench::run_or_throw(m, users);
    bench::run_or_throw(m, plans);
    create_write_log(m);
}

// Station i's folder is folder/stations/i; element 0 of the result is station 1, the order the
// checker is given.
std::vector<std::string> station_folders(const std::string &folder, int stations) {
    std::vector<std::string> folders;
    for (int i = 1; i <= stations; ++i)
        folders.push_back(folder + "/stations/" + number(i));
    return folders;
}

// The workstation processes, each started in its own folder behind the relay.
class Stations {
public:
    // relay_ports: the first is the configuration file's host, the others its further hosts.
    Stations(const CampaignOptions &o, const Timeline &t, std::vector<std::uint16_t> relay_ports)
        : options_(o), timeline_(t), relay_ports_(std::move(relay_ports)),
          pids_(static_cast<std::size_t>(o.stations) + 1, -1) {}

    // Takes the last of station_folders' list, so the path a workstation runs in is exactly the
    // path the checker later reads.
    std::string folder(int i) const { return station_folders(options_.folder, i).back(); }

    // Forks a workstation into its folder. Everything the child needs is built before fork, so
    // between fork and execv the child only changes directory, redirects output, sets variables
    // and execs.
    void start(int i) {
        QDir().mkpath(QString::fromStdString(folder(i)));
        // Every workstation gets the same seed, count and fake-clock origin and factor, so all
        // share one timeline with the web application. execv does not search PATH, so
        // options_.program must be a usable path.
        const std::vector<std::string> arguments{options_.program,
                                                 "station",
                                                 number(i),
                                                 number(options_.stations),
                                                 number(options_.seed),
                                                 number(timeline_.origin_real_ms),
                                                 timeline_.origin_fake.toString(Qt::ISODate).toStdString(),
                                                 number(timeline_.factor)};
        const std::string dir = folder(i), port = number(relay_ports_.front());
        std::string further;
        for (std::size_t h = 1; h < relay_ports_.size(); ++h)
            further += (h > 1 ? "," : "") + std::string("127.0.0.1:") + number(relay_ports_[h]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Exit code 126 marks a failed chdir and 127 a failed execv, telling the two apart in
            // the exit status.
            if (::chdir(dir.c_str()) != 0)
                std::_Exit(126);
            // Appending keeps the output from before a restart by client_crash in the same
            // station.log.
            const int log = ::open("station.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::setenv("MYSQL_TCP_PORT", port.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("QT_LOGGING_RULES", "default.warning=false", 1);
            ::setenv("KIOLAN_CAMPAIGN_DATABASE", database, 1);
            ::setenv("KIOLAN_CAMPAIGN_FURTHER_HOSTS", further.c_str(), 1);
            std::vector<char *> argv;
            for (const std::string &a : arguments)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        // The slot is overwritten; client_crash calls start only after kill has reaped and cleared
        // the earlier process.
        pids_[static_cast<std::size_t>(i)] = pid;
    }

    // A crash: SIGKILL, reaped.
    void kill(int i) {
        // A reference, so the slot goes back to -1 once reaped; a station not running is left
        // alone. Reaping before returning means the old pid is gone before start forks a new one.
        pid_t &pid = pids_[static_cast<std::size_t>(i)];
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    // The end of the run: each one writes what still runs and stops.
    void stop_all() {
        // SIGTERM goes to all of them before any wait, so the workstations write their last lines
        // and stop in parallel rather than one after another.
        for (pid_t pid : pids_)
            if (pid > 0)
                ::kill(pid, SIGTERM);
        for (pid_t &pid : pids_)
            if (pid > 0) {
                ::waitpid(pid, nullptr, 0);
                pid = -1;
            }
    }

private:
    const CampaignOptions &options_;
    const Timeline &timeline_;
    std::vector<std::uint16_t> relay_ports_;
    std::vector<pid_t> pids_;
};

// Runs a command of the project's scripts; false when it failed.
bool script(const std::string &command) {
    // Output is discarded; system returns 0 only when the shell ran and the command exited with
    // status 0.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void sleep_until_or(std::chrono::steady_clock::time_point t, const std::atomic<bool> &over) {
    // Polling every 50 ms lets the over flag end a wait within about that much time.
    while (!over && std::chrono::steady_clock::now() < t)
        std::this_thread::sleep_for(50ms);
}

// The web application: rows and workshops opened and closed from outside.
class WebApplication {
public:
    // The seed is derived from the campaign seed but differs from FaultSchedule's, so the two
    // random streams are not the same sequence.
    WebApplication(const CampaignOptions &o, const Timeline &t, std::vector<std::string> sockets)
        : options_(o), timeline_(t), sockets_(std::move(sockets)), random_(o.seed * 31u + 7u) {}

    void run(const std::atomic<bool> &over) {
        // next moves by one second per loop, keeping a fixed cadence however long one_second took;
        // after a long stall next lies behind now and the missed seconds run back to back.
        auto next = std::chrono::steady_clock::now();
        while (!over) {
            next += 1s;
            sleep_until_or(next, over);
            try {
                if (!db_) {
                    // After a failure the next server first: a cluster's node may be cut off.
                    std::vector<std::string> turn = sockets_;
                    // Each failure moves the starting server by one, e.g. with three sockets and
                    // errors_ = 4 the turn starts at index 1, so a node that keeps failing is not
                    // always tried first.
                    std::rotate(turn.begin(), turn.begin() + static_cast<long>(errors_ % turn.size()),
                                turn.end());
                    db_ = administrator(turn, database);
                }
                one_second();
            } catch (const std::exception &e) {
                db_.reset(); // the server restarted or out of reach: the next second connects again
                // errors_ counts failed seconds; only the first one's message is kept for the
                // final line.
                if (errors_++ == 0)
                    first_error_ = e.what();
            }
        }
        std::printf(
            "web application: %d bookings, %d rows closed, %d workshops opened, %d closed; %d seconds "
            "failed%s%s\n",
            bookings_, closes_, workshops_opened_, workshops_closed_, errors_, errors_ ? ", the first: " : "",
            first_error_.c_str());
    }

private:
    bool chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }
    int any_station() { return std::uniform_int_distribution<int>(1, options_.stations)(random_); }

    void one_second() {
        // Uses the fake clock. The minute is minutes since midnight, e.g. 09:30 gives 570.
        const QDateTime now = timeline_.fake_now();
        const std::string date = "'" + now.date().toString(Qt::ISODate).toStdString() + "'";
        const std::string minute = number(now.time().hour() * 60 + now.time().minute());
        // About one second in four. The count guard skips the booking when that booked account
        // already has an open row.
        if (chance(4)) {
            // A visitor books a workstation from the web: an open row for it.
            const int s = any_station();
            const int user = campaign_accounts::booked_offset + s;
            if (numbers(db_.get(), "SELECT COUNT(*) FROM tab_resa WHERE status_resa = 0 AND id_user_resa = " +
                                       number(user))[0] == 0) {
                bench::run_or_throw(db_.get(),
                                    "INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, "
                                    "debut_resa, duree_resa, dateresa_resa, status_resa) VALUES (" +
                                        number(s) + ", " + number(user) + ", " + date + ", " + minute +
                                        ", 90, " + date + ", 0)");
                ++bookings_;
            }
        }
        // About one second in six, among every open row, including those the workstations opened.
        // Repeating status_resa = 0 in the UPDATE leaves a row closed since the SELECT untouched.
        if (chance(6)) {
            // The staff ends a session, or cancels a booking, from the web: a row closed.
            const auto open = numbers(db_.get(), "SELECT id_resa FROM tab_resa WHERE status_resa = 0");
            if (!open.empty()) {
                const std::int64_t id =
                    open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random_)];
                bench::run_or_throw(db_.get(),
                                    "UPDATE tab_resa SET status_resa = 1 WHERE status_resa = 0 AND "
                                    "id_resa = " +
                                        number(id));
                ++closes_;
            }
        }
        // About one second in fifteen. mysql_insert_id gives the new workshop's id for the link
        // row; its end is set 10 to 40 real seconds later.
        if (chance(15)) {
            // A workshop from this minute on one workstation.
            const int s = any_station();
            bench::run_or_throw(db_.get(),
                                "INSERT INTO tab_atelier (sujet_atelier, date_atelier, heure_atelier, "
                                "duree_atelier, cloturer_atelier, status_atelier) VALUES ('Atelier', " +
                                    date + ", " + minute + ", 90, 0, 1)");
            const std::int64_t id = static_cast<std::int64_t>(mysql_insert_id(db_.get()));
            bench::run_or_throw(db_.get(),
                                "INSERT INTO rel_atelier_computer (id_atelier_rel, id_computer_rel) "
                                "VALUES (" +
                                    number(id) + ", " + number(s) + ")");
            ++workshops_opened_;
            workshops_[id] = std::chrono::steady_clock::now() +
                             std::chrono::seconds(std::uniform_int_distribution<int>(10, 40)(random_));
        }
        // Closes every workshop whose time has come. A failing UPDATE throws before erase, so the
        // entry stays and is closed in a later second after reconnecting.
        for (auto it = workshops_.begin(); it != workshops_.end();) {
            if (std::chrono::steady_clock::now() < it->second) {
                ++it;
                continue;
            }
            bench::run_or_throw(db_.get(), "UPDATE tab_atelier SET status_atelier = 2 WHERE id_atelier = " +
                                               number(it->first));
            it = workshops_.erase(it);
            ++workshops_closed_;
        }
    }

    const CampaignOptions &options_;
    const Timeline &timeline_;
    std::vector<std::string> sockets_;
    std::mt19937 random_;
    bench::Connection db_;
    // Survives reconnects, so workshops opened before a failure are still closed afterwards.
    std::map<std::int64_t, std::chrono::steady_clock::time_point> workshops_;
    int bookings_ = 0, closes_ = 0, workshops_opened_ = 0, workshops_closed_ = 0, errors_ = 0;
    std::string first_error_;
};

// The fault schedule: one fault at a time, a few seconds apart, until the settle time.
class FaultSchedule {
public:
    FaultSchedule(const CampaignOptions &o, std::vector<std::unique_ptr<CampaignProxy>> &relays,
                  Stations &stations, std::vector<std::string> sockets)
        : options_(o), relays_(relays), stations_(stations), sockets_(std::move(sockets)), random_(o.seed) {
        // The lambdas capture this, so the schedule must stay where it was built. One server gets
        // 7 kinds (restart included), a cluster 9 (node_kill, donor and isolate instead of
        // restart).
        kinds_ = {{"kill", [this] { kill_connections(); }}, {"read_lock", [this] { hold_read_lock(); }}};
        if (o.cluster) {
            cluster_ = "bash " + o.source + "/scripts/galera-cluster.sh ";
            cluster_dir_ = bench::environment("KIOLAN_GALERA_DIR");
            kinds_.push_back({"node_kill", [this] { kill_node(); }});
            kinds_.push_back({"donor", [this] { make_donor(); }});
            kinds_.push_back({"isolate", [this] { isolate(); }});
        } else {
            const std::string db_server = "bash " + o.source + "/scripts/db-server.sh";
            server_dir_ = bench::environment("KIOLAN_DB_DIR");
            server_port_ = bench::environment("MYSQL_TCP_PORT");
            kinds_.push_back({"restart", [this, db_server] { restart(db_server); }});
        }
        kinds_.push_back({"delay", [this] { delay(); }});
        kinds_.push_back({"loss", [this] { loss(); }});
        kinds_.push_back({"cut", [this] { cut(); }});
        kinds_.push_back({"client_crash", [this] { client_crash(); }});
    }

    void run(std::chrono::steady_clock::time_point until, const std::atomic<bool> &over) {
        // Kept for length(), which clips each fault to the time left.
        until_ = until;
        // The workstations' first start-ups go by before the first fault.
        sleep_until_or(std::chrono::steady_clock::now() + 3s, over);
        while (!over && std::chrono::steady_clock::now() < until) {
            // Each kind has the same chance at every turn.
            auto &[kind, inject] =
                kinds_[std::uniform_int_distribution<std::size_t>(0, kinds_.size() - 1)(random_)];
            InjectedFault f;
            f.kind = kind;
            f.begin_ms = Timeline::real_ms_now();
            // Cleared so each fault's detail is its own; a successful inject sets it, and an
            // exception's message is appended, so a failed fault is still logged with its times.
            detail_.clear();
            try {
                inject();
            } catch (const std::exception &e) {
                detail_ += std::string(" (") + e.what() + ")";
            }
            f.end_ms = Timeline::real_ms_now();
            f.detail = detail_;
            {
                // The lock guards faults_ against faults() called from another thread.
                const std::lock_guard lock(mutex_);
                faults_.push_back(f);
            }
            // Times are printed relative to start_ms_, the campaign's origin set by set_start.
            std::printf("fault %-12s at %6.1f s for %5.1f s %s\n", kind.c_str(),
                        static_cast<double>(f.begin_ms - start_ms_) / 1000,
                        static_cast<double>(f.end_ms - f.begin_ms) / 1000, f.detail.c_str());
            std::fflush(stdout);
            // A pause of 1 to 4 seconds between faults.
            sleep_until_or(std::chrono::steady_clock::now() + std::chrono::milliseconds(between(1000, 4000)),
                           over);
        }
    }

    std::vector<InjectedFault> faults() {
        const std::lock_guard lock(mutex_);
        return faults_;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> names;
        for (const auto &k : kinds_)
            names.push_back(k.first);
        return names;
    }
    void set_start(std::int64_t ms) { start_ms_ = ms; }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // A fault's length, ended by the settle time at the latest.
    int length(int low, int high) {
        // The random length is clipped to the milliseconds left before until_, never below 0: e.g.
        // 15000 drawn with 6 s left gives 6000, and past until_ gives 0.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until_ - std::chrono::steady_clock::now());
        return static_cast<int>(
            std::min<std::int64_t>(between(low, high), std::max<std::int64_t>(left.count(), 0)));
    }
    void hold_for_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // A server at random: one of the cluster's nodes, or the one server.
    std::string any_socket() {
        return sockets_[std::uniform_int_distribution<std::size_t>(0, sockets_.size() - 1)(random_)];
    }
    // Node numbers run from 1, as the cluster scripts take them.
    int any_node() { return between(1, static_cast<int>(sockets_.size())); }

    // KILL of one to three of the workstations' connections, from an administrator's.
    void kill_connections() {
        // The administrator connects by socket, not through the relays, so this reaches the server
        // even while relay faults hold the workstations' traffic.
        const bench::Connection admin = administrator(any_socket());
        auto ids = numbers(admin.get(), "SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '" +
                                            bench::environment("KIOLAN_TEST_DB_STATION_USER") + "'");
        std::shuffle(ids.begin(), ids.end(), random_);
        // Keeps one to three of the shuffled ids, fewer if fewer connections exist. A KILL's
        // result is ignored, since a connection may already have ended.
        ids.resize(std::min<std::size_t>(ids.size(), static_cast<std::size_t>(between(1, 3))));
        for (const std::int64_t id : ids)
            mysql_query(admin.get(), ("KILL CONNECTION " + number(id)).c_str());
        detail_ = number(static_cast<std::int64_t>(ids.size())) + " connections";
    }

    // The writes stalled, the reads going on: a backup's global read lock.
    void hold_read_lock() {
        const bench::Connection admin = administrator(any_socket());
        const int ms = length(2000, 20000);
        // The lock belongs to this connection and lasts until UNLOCK TABLES on the same one, the
        // length chosen beforehand.
        bench::run_or_throw(admin.get(), "FLUSH TABLES WITH READ LOCK");
        hold_for_ms(ms);
        bench::run_or_throw(admin.get(), "UNLOCK TABLES");
        detail_ = number(ms) + " ms";
    }

    void restart(const std::string &db_server) {
        const int down = length(1000, 8000);
        // The stop's result is ignored; only a failed start is reported, through the exception
        // appended to the detail.
        script(db_server + " stop " + server_dir_);
        hold_for_ms(down);
        if (!script(db_server + " start " + server_dir_ + " " + server_port_))
            throw std::runtime_error("the server did not start again");
        detail_ = "down " + number(down) + " ms";
    }

    // A cluster fault ends when every node is a synced member again, so that the
    // next fault never leaves a single node without the others' majority.
    void wait_until_synced() {
        // Up to 600 rounds with 200 ms pauses, about 120 s plus connect times. row[1] is the Value
        // column of SHOW STATUS; a node that cannot be reached or queried counts as not synced.
        for (int attempt = 0; attempt < 600; ++attempt) {
            int synced = 0;
            for (const std::string &socket : sockets_) {
                try {
                    const bench::Connection admin = administrator(socket);
                    if (mysql_query(admin.get(), "SHOW STATUS LIKE 'wsrep_local_state_comment'") == 0) {
                        std::unique_ptr<MYSQL_RES, bench::Free> result(mysql_store_result(admin.get()));
                        MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
                        synced += row && row[1] && std::string(row[1]) == "Synced";
                    }
                } catch (const std::exception &) {
                }
            }
            if (synced == static_cast<int>(sockets_.size()))
                return;
            hold_for_ms(200);
        }
        detail_ += " (the cluster did not sync again within 120 s)";
    }

    // A node SIGKILLed, as a crash would, and started again into the cluster.
    void kill_node() {
        const int n = any_node(), down = length(2000, 15000);
        // The kill's result is ignored; only a failed rejoin throws.
        script(cluster_ + "kill " + cluster_dir_ + " " + number(n));
        hold_for_ms(down);
        if (!script(cluster_ + "rejoin " + cluster_dir_ + " " + number(n)))
            throw std::runtime_error("node " + number(n) + " did not rejoin");
        detail_ = "node " + number(n) + " down " + number(down) + " ms";
        wait_until_synced();
    }

    // A node made the donor of another's whole snapshot: it refuses writes while it sends it.
    void make_donor() {
        const int donor = any_node();
        // The joiner is the next node round the ring, e.g. with three nodes donor 1 gives joiner 2
        // and donor 3 gives joiner 1.
        const int joiner = donor % static_cast<int>(sockets_.size()) + 1;
        if (!script(cluster_ + "snapshot " + cluster_dir_ + " " + number(joiner) + " " + number(donor)))
            throw std::runtime_error("node " + number(joiner) + " did not rejoin");
        detail_ = "node " + number(donor) + " sent node " + number(joiner) + " a snapshot";
        wait_until_synced();
    }

    // A node cut off from the others: it leaves the primary component until it is let back.
    void isolate() {
        const int n = any_node(), held = length(2000, 15000);
        // n is 1-based, so its socket is at n-1; the isolation is set and cleared on that same
        // node through two separate connections.
        const std::string socket = sockets_[static_cast<std::size_t>(n - 1)];
        bench::run_or_throw(administrator(socket).get(),
                            "SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'");
        hold_for_ms(held);
        bench::run_or_throw(administrator(socket).get(),
                            "SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'");
        detail_ = "node " + number(n) + " for " + number(held) + " ms";
        wait_until_synced();
    }

    void delay() {
        const int ms = between(100, 1500), held = length(5000, 20000);
        // Every relay gets the same delay per chunk, and all go back to 0 after the length.
        for (auto &relay : relays_)
            relay->set_delay_ms(ms);
        hold_for_ms(held);
        for (auto &relay : relays_)
            relay->set_delay_ms(0);
        detail_ = number(ms) + " ms per chunk for " + number(held) + " ms";
    }

    void loss() {
        const int held = length(2000, 15000);
        // All relays are held together for the length, then released.
        for (auto &relay : relays_)
            relay->set_held(true);
        hold_for_ms(held);
        for (auto &relay : relays_)
            relay->set_held(false);
        detail_ = "all held for " + number(held) + " ms";
    }

    void cut() {
        // Immediate, with no length: every relayed connection is cut at once.
        for (auto &relay : relays_)
            relay->cut_all();
        detail_ = "every connection";
    }

    // A workstation's program killed and started again: its start-up replays the journal.
    void client_crash() {
        // The down time comes from between, not length, so it is not clipped to the settle time.
        const int s = between(1, options_.stations), down = between(0, 3000);
        stations_.kill(s);
        hold_for_ms(down);
        stations_.start(s);
        detail_ = "workstation " + number(s);
    }

    const CampaignOptions &options_;
    std::vector<std::unique_ptr<CampaignProxy>> &relays_;
    Stations &stations_;
    std::vector<std::string> sockets_;
    std::mt19937 random_;
    std::string server_dir_, server_port_, cluster_, cluster_dir_, detail_;
    std::vector<std::pair<std::string, std::function<void()>>> kinds_;
    std::mutex mutex_;
    std::vector<InjectedFault> faults_;
    std::int64_t start_ms_ = 0;
    std::chrono::steady_clock::time_point until_;
};

} // namespace

// Reads faults.txt as run_campaign wrote it: origin and station count, then the kinds, then one
// "begin end kind" line per fault; the detail is not stored. If the file cannot be read, origin
// and stations stay 0 and no station folder is checked.
int check_again(const std::string &folder, bool cluster) {
    std::ifstream kept(folder + "/faults.txt");
    std::int64_t origin = 0;
    int stations = 0;
    std::string kinds_line;
    kept >> origin >> stations;
    // std::ws skips the newline after the station count, so getline reads the kinds line rather
    // than an empty rest of line.
    std::getline(kept >> std::ws, kinds_line);
    std::vector<std::string> kinds;
    std::istringstream kinds_words(kinds_line);
    for (std::string k; kinds_words >> k;)
        kinds.push_back(k);
    std::vector<InjectedFault> faults;
    for (InjectedFault f; kept >> f.begin_ms >> f.end_ms >> f.kind;)
        faults.push_back(f);
    // Returns 1 when any violation is counted, else 0.
    const bench::Connection admin = administrator(server_sockets(cluster), database);
    return check_campaign(admin.get(), station_folders(folder, stations), faults, kinds, origin).violations >
                   0
               ? 1
               : 0;
}

int run_campaign(const CampaignOptions &o) {
    // The same sockets serve setup, the web application, the faults and the final check.
    const std::vector<std::string> sockets = server_sockets(o.cluster);
    {
        // The scope closes the setup connection before the workstations start.
        const bench::Connection admin = administrator(sockets);
        create_database(admin.get(), o);
    }
    // One relay for each server: the cluster's nodes are ten ports apart.
    std::vector<std::unique_ptr<CampaignProxy>> relays;
    std::vector<std::uint16_t> relay_ports;
    // Relay n is given first_port + 10·n, e.g. 3306, 3316 and 3326 for three nodes; the port each
    // relay reports is what the workstations connect to.
    const int first_port = std::stoi(bench::environment("MYSQL_TCP_PORT"));
    for (std::size_t n = 0; n < sockets.size(); ++n) {
        relays.push_back(std::make_unique<CampaignProxy>(
            static_cast<std::uint16_t>(first_port + 10 * static_cast<int>(n))));
        relay_ports.push_back(relays.back()->port());
    }
    // One origin pair, real milliseconds and 08:00 today on the fake clock, shared by the
    // workstations and the web application.
    Timeline timeline;
    timeline.factor = o.factor;
    timeline.origin_real_ms = Timeline::real_ms_now();
    timeline.origin_fake = QDateTime(QDate::currentDate(), QTime(8, 0, 0));
    std::printf("campaign: %s, %d workstations, %d s (the last %d s without faults), seed %u, clock x%d\n",
                o.cluster ? "three-node cluster" : "one server", o.stations, o.seconds,
                settle_seconds(o.seconds), o.seed, o.factor);
    std::fflush(stdout);

    Stations stations(o, timeline, relay_ports);
    for (int i = 1; i <= o.stations; ++i) {
        // Started 50 ms apart rather than all at once.
        stations.start(i);
        std::this_thread::sleep_for(50ms);
    }
    std::atomic<bool> over{false};
    const auto begin = std::chrono::steady_clock::now();
    WebApplication web(o, timeline, sockets);
    FaultSchedule schedule(o, relays, stations, sockets);
    // Fault times are then printed relative to the campaign's origin.
    schedule.set_start(timeline.origin_real_ms);
    std::thread web_thread([&] { web.run(over); });
    // Faults stop at seconds minus settle_seconds; the main thread then sleeps until the full
    // length, so the last settle seconds run without new faults.
    std::thread fault_thread(
        [&] { schedule.run(begin + std::chrono::seconds(o.seconds - settle_seconds(o.seconds)), over); });
    fault_thread.join();
    std::this_thread::sleep_until(begin + std::chrono::seconds(o.seconds));
    // Set only after the fault thread has ended and the full time has passed; the web thread then
    // stops within its next poll, and the workstations get SIGTERM so they write what still runs
    // before the check reads their records.
    over = true;
    web_thread.join();
    stations.stop_all();

    // What the checker reads besides the database, kept for check_again.
    std::ofstream kept(o.folder + "/faults.txt");
    kept << timeline.origin_real_ms << " " << o.stations << "\n";
    for (const std::string &kind : schedule.kinds())
        kept << kind << " ";
    kept << "\n";
    for (const InjectedFault &f : schedule.faults())
        kept << f.begin_ms << " " << f.end_ms << " " << f.kind << "\n";
    kept.close();
    // A new connection, since the setup one is closed and a server may have restarted during the
    // run.
    const bench::Connection admin = administrator(sockets, database);
    const CampaignResult result =
        check_campaign(admin.get(), station_folders(o.folder, o.stations), schedule.faults(),
                       schedule.kinds(), timeline.origin_real_ms);
    // The process's exit status: 1 when any violation was counted.
    return result.violations > 0 ? 1 : 0;
}
