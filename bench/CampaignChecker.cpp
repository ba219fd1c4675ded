/*
 * Checks a finished campaign against promises (a) to (e) by joining the tab_resa rows, the per-row
 * write log filled by the triggers create_write_log installs, the accounts and workshop bookings,
 * and each workstation's record and journal. The triggers must be in place before rows change, or
 * rows have no writes and most checks skip them. check_campaign builds a Checker, whose
 * constructor loads the tables and replays each record into sessions. violations() then adopts
 * rows for rowless sessions before any check, because the checks read the adopted ids. Violations
 * marked 'r' are listed but not counted, and each is attributed to the fault begun before it.
 */
#include "bench/CampaignChecker.h"

#include "bench/ServerConnection.h"
#include "client/sessions/Session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// A row's state and writes may arrive this long after the run stops looking:
// an INSERT or a close still within the client's time-outs.
constexpr std::int64_t in_flight_ms = 15000;

// The tab_resa columns the checks need, kept in rows_ under their id_resa.
struct Row {
    int computer = 0, user = 0, status = 0, duree = 0;
};

// One campaign_resa_log entry; an insert's old values are read as -1 through IFNULL.
struct Write {
    std::int64_t at_ms = 0;
    bool by_station = false;
    bool insert = false;
    int old_status = 0, new_status = 0, old_duree = 0, new_duree = 0;
    // An insert always counts as a change; an update counts only if status or duree moved, so
    // rewriting the same values is neither a close nor a charge.
    bool changed() const { return insert || old_status != new_status || old_duree != new_duree; }
};

struct Account {
    std::string login;
    int status = 0;
};

// One session replayed from a record; end_ms stays -1 until finish sets it. The kinds read are
// visitor, staff and workshop, and only the first two are persons holding an account.
struct RanSession {
    int station = 0;
    std::string kind;
    int user = 0, id_resa = 0, id_atelier = 0;
    std::int64_t start_ms = 0, end_ms = -1;
    bool ended = false, live = false, crashed = false, vanished = false, picked_up = false;
    int seconds = 0, duree = 0, status = 0;
    bool person() const { return kind == "visitor" || kind == "staff"; }
};

// at_ms orders the report and picks the fault the violation is attributed to.
struct Violation {
    char promise; // 'r': not a violation: what the client's own rules do (see the report)

    int station;
    std::int64_t at_ms;
    std::string text;
};

using Rows = std::vector<std::vector<std::string>>;

// Returns every value as a string, a NULL becoming an empty string that to_int reads as 0; a
// statement with no result set gives no rows.
Rows query(MYSQL *m, const std::string &sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(m));
    std::unique_ptr<MYSQL_RES, bench::Free> result(mysql_store_result(m));
    Rows rows;
    if (!result)
        return rows;
    const unsigned columns = mysql_num_fields(result.get());
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        std::vector<std::string> values;
        for (unsigned i = 0; i < columns; ++i)
            values.emplace_back(row[i] ? row[i] : "");
        rows.push_back(std::move(values));
    }
    return rows;
}

// Returns 0 for an empty or non-numeric string.
int to_int(const std::string &s) {
    return std::atoi(s.c_str());
}

class Checker {
public:
    // Writes are grouped per row in log id order, so front() is a row's first write and back() its
    // last.
    Checker(MYSQL *db, const std::vector<std::string> &folders) {
        for (const auto &r : query(
                 db, "SELECT id_resa, id_computer_resa, id_user_resa, status_resa, duree_resa FROM tab_resa"))
            rows_[to_int(r[0])] = {to_int(r[1]), to_int(r[2]), to_int(r[3]), to_int(r[4])};
        for (const auto &r :
             query(db, "SELECT id_resa, at_ms, writer, what, IFNULL(old_status, -1), new_status, "
                       "IFNULL(old_duree, -1), new_duree FROM campaign_resa_log ORDER BY id"))
            writes_[to_int(r[0])].push_back({std::atoll(r[1].c_str()), r[2].rfind("kiolan_station", 0) == 0,
                                             r[3] == "insert", to_int(r[4]), to_int(r[5]), to_int(r[6]),
                                             to_int(r[7])});
        for (const auto &r : query(db, "SELECT id_user, login_user, status_user FROM tab_user"))
            accounts_[to_int(r[0])] = {r[1], to_int(r[2])};
        for (const auto &r : query(db, "SELECT id_atelier_rel, id_computer_rel FROM rel_atelier_computer"))
            workshops_.insert({to_int(r[0]), to_int(r[1])});
        // Workstations are numbered from 1 in folder order, the same number serving for the
        // record, the journal and the rows' computer ids.
        for (std::size_t i = 0; i < folders.size(); ++i) {
            read_record(static_cast<int>(i) + 1, folders[i] + "/record.txt");
            std::ifstream journal(folders[i] + "/Journal_decomptes.txt");
            // Closes by id; rows known by their key only (their lines begin
            // with a letter) name no id yet.
            for (std::string line; std::getline(journal, line);) {
                std::istringstream words(line);
                if (int id = 0; words >> id)
                    journaled_[static_cast<int>(i) + 1].insert(id);
            }
        }
    }

    // Adoption must come first: check_sessions, check_open_rows and check_accounts all read the
    // id_resa it fills in. Violations with equal times keep no particular order.
    std::vector<Violation> violations() {
        adopt_keyed_rows();
        check_sessions();
        check_open_rows();
        check_accounts();
        check_charges();
        std::sort(violations_.begin(), violations_.end(),
                  [](const Violation &a, const Violation &b) { return a.at_ms < b.at_ms; });
        return violations_;
    }
    // A row this workstation inserted for the account around the session that
    // no login's session ran on: the INSERT reported failed and done all the
    // same (it may be picked up later, wrongly).
    int orphan_row(const RanSession &s) const {
        // Worked example: for a session running from 100000 to 160000 ms, a row first written by
        // this workstation at 75000 ms lies inside the 30 s margin (70000) and is returned unless
        // a login session ran on it.
        for (const auto &[id, row] : rows_) {
            const auto w = writes_.find(id);
            if (row.computer != s.station || row.user != s.user || w == writes_.end() || w->second.empty() ||
                !w->second.front().by_station)
                continue;
            // Settled by reading: the client found it after its session began and closed it as unused.
            if (row.status == 2 && row.duree == 0 && w->second.back().by_station)
                continue;
            const std::int64_t at = w->second.front().at_ms;
            // Picked-up and workshop sessions do not count, so a row that was only ever picked up
            // is still an orphan.
            const bool login_ran_on_it =
                std::any_of(sessions_.begin(), sessions_.end(), [&](const RanSession &o) {
                    return o.id_resa == id && !o.picked_up && o.kind != "workshop";
                });
            if (at >= s.start_ms - 30000 && at <= s.end_ms + 30000 && !login_ran_on_it)
                return id;
        }
        return 0;
    }
    // A session whose INSERT was refused runs without a row, which the client
    // keeps to open by its key (workstation, account, date, start): once the
    // database answers, the row is made and closed with the session's charge.
    // Such a row, inserted by this workstation for the account after the
    // session began and charged exactly what the session ran, is the session's.
    void adopt_keyed_rows() {
        // Only ended person sessions that have no row are considered; rows are tried in ascending
        // id order and the first match is taken.
        for (RanSession &s : sessions_) {
            if (!s.person() || s.id_resa != 0 || !s.ended)
                continue;
            for (const auto &[id, row] : rows_) {
                const auto w = writes_.find(id);
                if (row.computer != s.station || row.user != s.user || w == writes_.end() || w->second.empty() ||
                    !w->second.front().by_station || w->second.front().at_ms < s.start_ms)
                    continue;
                // Includes sessions adopted earlier in this loop, so no two sessions adopt the
                // same row.
                const bool taken = std::any_of(sessions_.begin(), sessions_.end(),
                                               [id = id](const RanSession &o) { return o.id_resa == id; });
                if (!taken && row.status == 1 &&
                    static_cast<std::uint32_t>(row.duree) == charged_minutes(static_cast<std::uint32_t>(s.seconds))) {
                    s.id_resa = id;
                    s.duree = row.duree;
                    s.status = row.status;
                    break;
                }
            }
        }
    }

    // A session run without a row because its INSERT was refused: the client's
    // rule lets it run all the same, its end updating no row.
    bool rowless_by_rule(const RanSession &s) const {
        // Rowless by rule means no orphan row explains the missing row.
        return s.person() && s.id_resa == 0 && orphan_row(s) == 0;
    }

    int session_count() const { return static_cast<int>(sessions_.size()); }
    int stuck() const { return stuck_; }
    // The latest time read from any record.
    std::int64_t stop_ms() const { return stop_ms_; }

private:
    void violate(char promise, int station, std::int64_t at, std::string text) {
        violations_.push_back({promise, station, at, std::move(text)});
    }

    // True when a row's first write is an insert made by a writer other than a workstation.
    bool inserted_by_web(int id_resa) const {
        const auto w = writes_.find(id_resa);
        return w != writes_.end() && !w->second.empty() && w->second.front().insert &&
               !w->second.front().by_station;
    }
    // 0 when the row has no logged write.
    std::int64_t inserted_at(int id_resa) const {
        const auto w = writes_.find(id_resa);
        return w != writes_.end() && !w->second.empty() ? w->second.front().at_ms : 0;
    }
    // When the web application closed the row, or -1.
    std::int64_t closed_by_web_at(int id_resa) const {
        const auto w = writes_.find(id_resa);
        if (w == writes_.end())
            return -1;
        for (const Write &x : w->second)
            if (!x.by_station && !x.insert && x.old_status == 0 && x.new_status != 0)
                return x.at_ms;
        return -1;
    }
    // Counts updates by workstations that actually changed the row; more than one on a closed row
    // means it was closed twice.
    int station_changes(int id_resa) const {
        const auto w = writes_.find(id_resa);
        if (w == writes_.end())
            return 0;
        return static_cast<int>(std::count_if(w->second.begin(), w->second.end(), [](const Write &x) {
            return x.by_station && !x.insert && x.changed();
        }));
    }

    // Each line reads "<ms> <event> ...". Events seen between a boot or a start and the next start
    // feed the pick-up and login checks of that start.
    void read_record(int station, const std::string &path) {
        std::ifstream in(path);
        std::string line;
        RanSession *open = nullptr;
        std::set<std::string> typed;
        int found = 0;
        std::vector<std::int64_t> boots;
        auto finish = [&](std::int64_t at) {
            if (open && open->end_ms < 0)
                open->end_ms = at;
            open = nullptr;
        };
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::int64_t at = 0;
            std::string event;
            words >> at >> event;
            stop_ms_ = std::max(stop_ms_, at);
            // A session still open at a boot was cut by a crash; typed logins and the found row
            // belong to the previous client run, and the boot times feed check_backing's restart
            // test.
            if (event == "boot") {
                if (open)
                    open->crashed = true;
                finish(at);
                typed.clear();
                found = 0;
                boots.push_back(at);
            } else if (event == "type") {
                std::string login, right;
                words >> login >> right;
                if (right == "right")
                    typed.insert(login);
            } else if (event == "found") {
                // The row the last poll found; the next start compares its own row with it to
                // decide whether it is a pick-up.
                words >> found;
            } else if (event == "start") {
                // Whatever session was open ends at this start. check_backing sees only the
                // sessions read so far, so closed_before considers earlier sessions only.
                finish(at);
                sessions_.emplace_back();
                RanSession &s = sessions_.back();
                s.station = station;
                s.start_ms = at;
                int elapsed = 0;
                words >> s.kind >> s.user >> s.id_resa >> s.id_atelier >> elapsed;
                s.picked_up = s.kind == "visitor" && s.id_resa != 0 && s.id_resa == found;
                check_backing(s, typed, boots);
                typed.clear();
                found = 0;
                open = &s;
            } else if (event == "resa") {
                // Replaces the open session's row with the one named here.
                if (open)
                    words >> open->id_resa;
            } else if (event == "end") {
                // An end with no session open makes one that starts at its own end time.
                if (!open) {
                    sessions_.emplace_back();
                    open = &sessions_.back();
                    open->station = station;
                    open->start_ms = at;
                }
                words >> open->kind >> open->user >> open->id_resa >> open->seconds >> open->duree >>
                    open->status;
                open->ended = true;
                finish(at);
            } else if (event == "vanished") {
                if (open) {
                    open->vanished = true;
                    violate('a', station, at,
                            "a " + open->kind + " session of account " + std::to_string(open->user) +
                                " (row " + std::to_string(open->id_resa) + ") ended without its close kept");
                }
                finish(at);
            } else if (event == "switch") {
                std::string from, to;
                words >> from >> to;
                violate('d', station, at, "a " + to + " session began while a " + from + " session ran");
            } else if (event == "both") {
                std::string first, second;
                int id_resa = 0, id_atelier = 0;
                words >> first >> second >> id_resa >> id_atelier;
                violate('r', station, at,
                        "row " + std::to_string(id_resa) + " and workshop " + std::to_string(id_atelier) +
                            " found by the same poll: a visitor session and a workshop at once");
            } else if (event == "live") {
                if (open) {
                    open->live = true;
                    words >> open->kind >> open->user >> open->id_resa >> open->seconds;
                }
                finish(at);
            } else if (event == "stuck") {
                ++stuck_;
            }
        }
        // A session still open at the end of the record ends at the latest time read so far.
        finish(stop_ms_);
    }

    // (c): the login, booking or workshop the session stands on.
    void check_backing(const RanSession &s, const std::set<std::string> &typed,
                       const std::vector<std::int64_t> &boots) {
        // A workshop needs its (workshop, workstation) booking.
        if (s.kind == "workshop") {
            if (!workshops_.count({s.id_atelier, s.station}))
                violate('c', s.station, s.start_ms,
                        "workshop " + std::to_string(s.id_atelier) + " ran without being booked here");
            return;
        }
        // A session that is not a pick-up needs its account's login to have been typed right here
        // since the last start or boot.
        if (!s.picked_up) {
            const auto account = accounts_.find(s.user);
            if (account == accounts_.end() || !typed.count(account->second.login))
                violate('c', s.station, s.start_ms,
                        "a " + s.kind + " session of account " + std::to_string(s.user) +
                            " without a login accepted here (row " + std::to_string(s.id_resa) + ")");
            return;
        }
        const auto row = rows_.find(s.id_resa);
        if (row == rows_.end() || row->second.computer != s.station) {
            violate('c', s.station, s.start_ms,
                    "row " + std::to_string(s.id_resa) + " picked up is not this workstation's");
            return;
        }
        // A row the web application inserted is a booking, and picking it up is its purpose.
        if (inserted_by_web(s.id_resa))
            return;
        // The client's own row, picked up again: only after a start of the
        // client that opened it, and never once its session was closed.
        const std::int64_t inserted = inserted_at(s.id_resa);
        // restarted means a boot fell between the row's insert and this start; closed_before means
        // another session on the same row had already ended.
        const bool restarted = std::any_of(boots.begin(), boots.end(),
                                           [&](std::int64_t b) { return b > inserted && b < s.start_ms; });
        const bool closed_before = std::any_of(sessions_.begin(), sessions_.end(), [&](const RanSession &o) {
            return &o != &s && o.ended && o.id_resa == s.id_resa && o.end_ms <= s.start_ms;
        });
        const auto account = accounts_.find(row->second.user);
        // A missing account, or one whose status is anything but 1, is reported here as staff.
        if (account == accounts_.end() || account->second.status != 1) {
            // The pick-up takes any open row as a visitor's: a staff session's
            // row, left open by a crash of its client, comes back as one.
            const bool by_rule = restarted && !closed_before;
            violate(by_rule ? 'r' : 'c', s.station, s.start_ms,
                    "row " + std::to_string(s.id_resa) +
                        " of a staff account picked up as a visitor session" +
                        (by_rule ? ", after a crash of the staff session's client" : ""));
            return;
        }
        if (closed_before)
            violate('c', s.station, s.start_ms,
                    "row " + std::to_string(s.id_resa) +
                        " of an ended session picked up as a new session of account " +
                        std::to_string(row->second.user));
        else if (!restarted)
            violate('c', s.station, s.start_ms,
                    "row " + std::to_string(s.id_resa) +
                        " opened here by a login whose session did not run on it, "
                        "picked up as a session of account " +
                        std::to_string(row->second.user));
    }

    // (a): each ended session's row holds its close, written once.
    void check_sessions() {
        for (const RanSession &s : sessions_) {
            // A workshop runs on no row, unless a booked session started with it.
            if (!s.person() && s.id_resa == 0)
                continue;
            const std::string who = "the " + s.kind + " session of account " + std::to_string(s.user);
            const auto row = rows_.find(s.id_resa);
            // A live session started within the last 15 s may still be waiting on its INSERT: with
            // stop_ms_ at 600000 ms, one started at 590000 ms is skipped.
            if (s.id_resa == 0 && (s.live || s.ended)) {
                if (s.live && s.start_ms >= stop_ms_ - in_flight_ms)
                    continue;
                if (const int orphan = orphan_row(s))
                    violate('a', s.station, s.start_ms,
                            who + " ran " + std::to_string(s.seconds) + " s without row " +
                                std::to_string(orphan) + ", which its login opened");
                else
                    violate(
                        'r', s.station, s.start_ms,
                        who + " ran " + std::to_string(s.seconds) +
                            " s without a row: its INSERT refused, or its row closed as unused once found");
                continue;
            }
            if (s.live) {
                // A running session's row counts as closed by a workstation when it is no longer
                // open and no web close is logged.
                if (row != rows_.end() && row->second.status != 0 && closed_by_web_at(s.id_resa) < 0)
                    violate('a', s.station, s.start_ms,
                            who + " runs on row " + std::to_string(s.id_resa) +
                                ", closed meanwhile by a workstation");
                continue;
            }
            if (!s.ended)
                continue; // cut by a crash: its row is the next start's to pick up (b)
            if (row == rows_.end()) {
                violate('a', s.station, s.start_ms,
                        who + " ran on row " + std::to_string(s.id_resa) + ", which does not exist");
                continue;
            }
            // Worked example: with stop_ms_ at 600000 ms, a session ended at 590000 ms is past
            // 585000, so a still-open row is taken as its close on the way rather than a mismatch.
            const bool in_flight = s.end_ms > stop_ms_ - in_flight_ms;
            if ((row->second.status != s.status || row->second.duree != s.duree) &&
                !(in_flight && row->second.status == 0))
                violate('a', s.station, s.start_ms,
                        who + " closed with " + std::to_string(s.duree) + " min, status " +
                            std::to_string(s.status) + ": row " + std::to_string(s.id_resa) + " holds " +
                            std::to_string(row->second.duree) + " min, status " +
                            std::to_string(row->second.status));
            const int writes = station_changes(s.id_resa);
            if (writes > 1)
                violate('a', s.station, s.start_ms,
                        "row " + std::to_string(s.id_resa) + " of " + who + " closed " +
                            std::to_string(writes) + " times");
            // The charge is checked only for visitor sessions closed with status 1 whose row the
            // web application did not close.
            const bool web_closed = closed_by_web_at(s.id_resa) >= 0;
            if (s.kind == "visitor" && s.status == 1 && !web_closed &&
                static_cast<std::uint32_t>(s.duree) != charged_minutes(static_cast<std::uint32_t>(s.seconds)))
                violate('a', s.station, s.start_ms,
                        who + " ran " + std::to_string(s.seconds) + " s but was charged " +
                            std::to_string(s.duree) + " min");
        }
    }

    // (b): every row still open belongs to a live session or to a booking not yet picked up.
    void check_open_rows() {
        // An open row passes when a live session on its workstation runs on it, when a session
        // just ended whose journal still names it, when it was inserted within the last 15 s, or
        // when it is a web booking no session ran on.
        for (const auto &[id, row] : rows_) {
            if (row.status != 0)
                continue;
            const bool live = std::any_of(sessions_.begin(), sessions_.end(), [&](const RanSession &s) {
                return s.live && s.station == row.computer && s.id_resa == id;
            });
            // A session ended in the last seconds: its close is in its journal, on the way.
            const bool closing = std::any_of(sessions_.begin(), sessions_.end(), [&](const RanSession &s) {
                return s.ended && s.station == row.computer && s.id_resa == id &&
                       s.end_ms > stop_ms_ - in_flight_ms && journaled_[s.station].count(id);
            });
            if (live || closing || inserted_at(id) > stop_ms_ - in_flight_ms)
                continue;
            const bool ran = std::any_of(sessions_.begin(), sessions_.end(),
                                         [&](const RanSession &s) { return s.id_resa == id; });
            if (inserted_by_web(id) && !ran)
                continue;
            violate('b', row.computer, inserted_at(id),
                    "row " + std::to_string(id) + " of account " + std::to_string(row.user) +
                        " left open with no live session on its workstation" +
                        (ran ? " (a session ran on it)" : ""));
        }
    }

    // (d): no account in two sessions at once.
    void check_accounts() {
        // Only person sessions with an account are compared, pairwise per account, on different
        // workstations with strictly overlapping times; a live session's interval ends at its live
        // line.
        std::map<int, std::vector<const RanSession *>> by_account;
        for (const RanSession &s : sessions_)
            if (s.person() && s.user != 0)
                by_account[s.user].push_back(&s);
        for (auto &[user, list] : by_account)
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = i + 1; j < list.size(); ++j) {
                    const RanSession *a = list[i], *b = list[j];
                    if (a->station == b->station || !(a->start_ms < b->end_ms && b->start_ms < a->end_ms))
                        continue;
                    // Worked example: sessions from 100 to 200 s and from 150 to 300 s overlap, so
                    // the violation is filed at 150 s on the second one's workstation.
                    const RanSession *first = a->start_ms <= b->start_ms ? a : b;
                    const RanSession *second = first == a ? b : a;
                    // Closed from outside: the workstation learns it at its next status poll.
                    const std::int64_t web = closed_by_web_at(first->id_resa);
                    if (web >= 0 && web <= second->start_ms)
                        continue;
                    const bool by_rule = rowless_by_rule(*first) || rowless_by_rule(*second);
                    violate(by_rule ? 'r' : 'd', second->station, second->start_ms,
                            "account " + std::to_string(user) +
                                " in a session here while in one on workstation " +
                                std::to_string(first->station) +
                                (by_rule ? ", one of them without a row" : ""));
                }
    }

    // (e): a charge only where a session ran.
    void check_charges() {
        // Only rows closed with status 1 and a positive charge are examined.
        for (const auto &[id, row] : rows_) {
            if (row.status != 1 || row.duree <= 0)
                continue;
            const auto w = writes_.find(id);
            if (w == writes_.end())
                continue;
            const Write *last = nullptr;
            // Keeps the last update that changed the row; a row last changed by the web
            // application is not the client's charge and is skipped.
            for (const Write &x : w->second)
                if (x.changed() && !x.insert)
                    last = &x;
            if (!last || !last->by_station)
                continue;
            const bool ran = std::any_of(sessions_.begin(), sessions_.end(),
                                         [&](const RanSession &s) { return s.id_resa == id; });
            if (!ran)
                violate('e', row.computer, last->at_ms,
                        "row " + std::to_string(id) + " charged " + std::to_string(row.duree) +
                            " min, no session ran on it");
        }
    }

    std::map<int, Row> rows_;
    // Rows with no logged writes are absent, which most checks treat as nothing to judge.
    std::map<int, std::vector<Write>> writes_;
    std::map<int, Account> accounts_;
    // Pairs of (workshop, workstation) from rel_atelier_computer.
    std::set<std::pair<int, int>> workshops_;
    std::map<int, std::set<int>> journaled_; // the rows each workstation's journal still names
    std::deque<RanSession> sessions_;        // stable: the record keeps a pointer to the open one
    std::vector<Violation> violations_;
    std::int64_t stop_ms_ = 0;
    // Counts stuck lines across all records.
    int stuck_ = 0;
};

// The kind of the last fault begun before that moment.
std::string fault_before(const std::vector<InjectedFault> &faults, std::int64_t at) {
    // Faults are taken in vector order and the last one whose begin is not after at wins; none
    // when no fault had begun.
    std::string kind = "none";
    for (const InjectedFault &f : faults)
        if (f.begin_ms <= at)
            kind = f.kind;
    return kind;
}

} // namespace

// Installs the log table and two triggers so that every INSERT and UPDATE on tab_resa leaves its
// time, its writer and its old and new status and charge.
void create_write_log(MYSQL *m) {
    bench::run_or_throw(
        m, "CREATE TABLE IF NOT EXISTS campaign_resa_log (id INT AUTO_INCREMENT PRIMARY KEY, at_ms BIGINT "
           "NOT NULL, "
           "id_resa INT NOT NULL, writer VARCHAR(200) NOT NULL, what VARCHAR(10) NOT NULL, "
           "id_computer INT NOT NULL, id_user INT NOT NULL, old_status INT NULL, new_status INT NOT NULL, "
           "old_duree INT NULL, new_duree INT NOT NULL) ENGINE=InnoDB");
    // Server time in milliseconds; the checks compare it directly with record times, so both are
    // read on the same millisecond clock.
    const char *at = "ROUND(UNIX_TIMESTAMP(NOW(3)) * 1000)";
    bench::run_or_throw(
        m, std::string("CREATE OR REPLACE TRIGGER campaign_resa_insert AFTER INSERT ON tab_resa FOR EACH ROW "
                       "INSERT INTO campaign_resa_log (at_ms, id_resa, writer, what, id_computer, "
                       "id_user, old_status, new_status, old_duree, new_duree) VALUES (") +
               at +
               ", NEW.id_resa, USER(), 'insert', NEW.id_computer_resa, NEW.id_user_resa, NULL, "
               "NEW.status_resa, NULL, NEW.duree_resa)");
    bench::run_or_throw(
        m, std::string("CREATE OR REPLACE TRIGGER campaign_resa_update AFTER UPDATE ON tab_resa FOR EACH ROW "
                       "INSERT INTO campaign_resa_log (at_ms, id_resa, writer, what, id_computer, "
                       "id_user, old_status, new_status, old_duree, new_duree) VALUES (") +
               at +
               ", NEW.id_resa, USER(), 'update', NEW.id_computer_resa, NEW.id_user_resa, "
               "OLD.status_resa, NEW.status_resa, OLD.duree_resa, NEW.duree_resa)");
}

// Prints per fault kind how many faults were injected and how many violations and by-rule entries
// followed, then each entry in time order, with times relative to start_ms.
CampaignResult check_campaign(MYSQL *db, const std::vector<std::string> &station_folders,
                              const std::vector<InjectedFault> &faults, const std::vector<std::string> &kinds,
                              std::int64_t start_ms) {
    Checker checker(db, station_folders);
    const std::vector<Violation> found = checker.violations();
    std::map<std::string, int> injected, caused, rowless;
    for (const InjectedFault &f : faults)
        ++injected[f.kind];
    std::map<char, int> by_promise;
    for (const Violation &v : found) {
        // By-rule entries go to rowless and all others to caused, both under the kind of the fault
        // begun before them.
        ++(v.promise == 'r' ? rowless : caused)[fault_before(faults, v.at_ms)];
        ++by_promise[v.promise];
    }
    std::printf("\n%-14s %8s %11s %8s\n", "fault", "injected", "violations", "by rule");
    for (const std::string &kind : kinds)
        std::printf("%-14s %8d %11d %8d\n", kind.c_str(), injected[kind], caused[kind], rowless[kind]);
    std::printf("%-14s %8s %11d %8d\n", "(before any)", "-", caused["none"], rowless["none"]);
    std::printf(
        "by rule: what the client's own rules do and the promises forbid, listed and not counted as\n"
        "violations: a session run without a row because its INSERT was refused or its outcome unknown\n"
        "(its row, found later, closed as unused; uncharged, its account free elsewhere meanwhile), a booked "
        "row and a workshop started by the same poll, a staff\n"
        "session's row left open by a crash and taken back as a visitor session\n");
    // operator[] adds zero entries for letters never found, so the returned map holds all five
    // promise letters.
    std::printf("by promise: a=%d b=%d c=%d d=%d e=%d; workstations restarted after ten minutes stuck: %d\n",
                by_promise['a'], by_promise['b'], by_promise['c'], by_promise['d'], by_promise['e'],
                checker.stuck());
    for (const Violation &v : found)
        std::printf("%s %c at %7.1f s, workstation %d (after %s): %s\n",
                    v.promise == 'r' ? "by rule  " : "violation", v.promise,
                    static_cast<double>(v.at_ms - start_ms) / 1000, v.station,
                    fault_before(faults, v.at_ms).c_str(), v.text.c_str());
    // The returned count leaves out by-rule entries, which are listed but are not violations.
    const int violations = static_cast<int>(
        std::count_if(found.begin(), found.end(), [](const Violation &v) { return v.promise != 'r'; }));
    CampaignResult result{static_cast<int>(faults.size()), checker.session_count(), violations, by_promise};
    std::printf("faults=%d sessions=%d violations=%d\n", result.faults, result.sessions, result.violations);
    std::fflush(stdout);
    return result;
}
