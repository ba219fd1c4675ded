/*
 * Drives simulated workstations along the client's timing on one thread, using an event queue
 * ordered by time. Each event sleeps until its time, runs its database work through timed, and
 * returns the events it schedules next. A station moves between the login screen, where log-ins
 * and pick-up polls repeat, and a session, where status polls run each second until a drawn end.
 * Ending a session keeps its charge in the station's journal, and a start-up replays that journal
 * before the next log-in, while heartbeats go on throughout. The shared figures are only written
 * under their mutex.
 */
#include "bench/LoadSimulation.h"

#include "bench/LoadDatabase.h"
#include "client/login/LoginCheck.h"
#include "client/plans/TimeCredit.h"
#include "client/sessions/PickUpQueries.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/Session.h"
#include "client/workstation/Heartbeat.h"
#include "platform/DatabaseHost.h"

#include <QDateTime>

#include <queue>
#include <thread>
#include <variant>

namespace bench {

using namespace std::chrono_literals;

LoadSimulation::LoadSimulation(const LoadOptions &o, LoadFigures &f)
    : options_(o), figures_(f), start_(Clock::now()) {}

void LoadSimulation::run(std::vector<LoadStation *> stations, unsigned seed) {
    // Each thread has its own generator seeded by the caller, so the random draws for a thread
    // repeat for the same seed.
    std::mt19937 random(seed);
    // std::greater with Event::operator> turns the queue into a min-heap on time, so top() is
    // always the earliest event.
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events;
    std::uniform_int_distribution<int> spread(0, 9999);
    for (LoadStation *s : stations) {
        // Log-ins spread over the first 10 seconds.
        events.push({start_ + std::chrono::milliseconds(spread(random)), s, Kind::login});
        // Heartbeats start within the first 5 seconds, half the spread given to log-ins.
        events.push({start_ + std::chrono::milliseconds(spread(random) / 2), s, Kind::heartbeat});
    }
    const Clock::time_point end = start_ + std::chrono::seconds(options_.seconds);
    // Bounded in time even when the work falls behind its schedule.
    while (!events.empty() && events.top().at < end && Clock::now() < end) {
        // The event is copied before pop(), which destroys the top element.
        const Event e = events.top();
        events.pop();
        std::this_thread::sleep_until(e.at);
        // Lag is how late the work began against its schedule; it grows when earlier events on
        // this thread overran.
        figures_.add_lag(std::chrono::duration<double, std::milli>(Clock::now() - e.at).count());
        for (const Event &next : step(e, random))
            events.push(next);
    }
}

// Replays each station's journal once, with no retry; whatever stays unwritten remains in the
// station's keeper.
void LoadSimulation::drain(std::vector<LoadStation *> stations) {
    for (LoadStation *s : stations)
        replay(*s);
}

double LoadSimulation::since_start() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

template <typename Work> void LoadSimulation::timed(LoadStation &s, Work work) {
    // Once the kill time has passed, a station whose connection is on the killed host is marked
    // displaced before its work runs, and the mark is never cleared.
    if (options_.kill_at >= 0 && since_start() >= options_.kill_at && on_killed_node(s))
        s.displaced = true;
    const Clock::time_point begin = Clock::now();
    const bool failed = work();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    // A piece of work counts as failed when the work says so or the connection reports a failure,
    // but a reason is recorded only in the second case, taken from the connection's last error.
    figures_.add(ms, failed || s.db.work_failed(), since_start());
    if (s.db.work_failed())
        figures_.add_reason(s.db.last_error(), since_start());
}

bool LoadSimulation::on_killed_node(const LoadStation &s) const {
    // Compares the serving host's text with --killed-host; a connection with no serving host is
    // never on it.
    return s.db.serving_host() && s.db.serving_host()->text().toStdString() == options_.killed_host;
}

std::vector<LoadSimulation::Event> LoadSimulation::step(const Event &e, std::mt19937 &random) {
    LoadStation &s = *e.station;
    switch (e.kind) {
    case Kind::status_poll:
        return status_poll(s, e.at);
    case Kind::heartbeat:
        timed(s, [&s] {
            write_heartbeat(s.db, s.id, QDateTime::currentDateTime());
            return false;
        });
        // The next heartbeat is planned from this one's scheduled time, not from when it finished,
        // so one late heartbeat does not shift the ones after it.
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

std::vector<LoadSimulation::Event> LoadSimulation::status_poll(LoadStation &s, Clock::time_point at) {
    if (!s.in_session)
        return {};
    // elapsed counts status polls, one per second of session, and the charge at the session's end
    // is computed from it.
    ++s.elapsed;
    timed(s, [&s] {
        if (const auto status = poll_reservation_status(s.db, s.id, s.id_resa))
            s.status = static_cast<std::uint32_t>(*status);
        return false;
    });
    // The last poll before session_end hands over to the end event at session_end itself. For
    // example, a poll at 9.4 s with its end at 10.2 s schedules the end instead of a poll at 10.4
    // s.
    if (at + 1s >= s.session_end)
        return {{s.session_end, &s, Kind::session_end}};
    return {{at + 1s, &s, Kind::status_poll}};
}

std::vector<LoadSimulation::Event> LoadSimulation::pick_up_poll(LoadStation &s, Clock::time_point at) {
    // Pick-up polls stop once a session has begun; start_up schedules them again after it ends.
    if (s.in_session)
        return {};
    const QDateTime now = QDateTime::currentDateTime();
    timed(s, [&] {
        find_open_reservation(s.db, s.id, load_espace, now);
        return false;
    });
    timed(s, [&] {
        find_running_workshop(s.db, s.id, now);
        return false;
    });
    return {{at + 30s, &s, Kind::pick_up_poll}};
}

std::vector<LoadSimulation::Event> LoadSimulation::log_in(LoadStation &s, Clock::time_point at,
                                                          std::mt19937 &random) {
    const QDateTime now = QDateTime::currentDateTime();
    bool accepted = false;
    timed(s, [&] {
        // A log-in is accepted only when check_login yields a SessionAccount, and only then is the
        // credit computed for the load espace.
        const LoginCheck check = check_login(s.db, s.login, password_hash(s.password), s.id, false);
        accepted = std::holds_alternative<SessionAccount>(check);
        if (accepted)
            compute_credit(s.db, s.id, load_espace, now.date());
        return !accepted;
    });
    std::optional<std::uint32_t> id_resa;
    if (accepted)
        timed(s, [&] {
            // An empty id_resa marks this piece of work failed and the attempt as not ok.
            id_resa = open_reservation(s.db, s.id, s.id, 90, now).id_resa;
            return !id_resa;
        });
    {
        const std::lock_guard lock(figures_.mutex);
        figures_.login_attempts.push_back({since_start(), id_resa.has_value(), s.displaced});
    }
    // Without an opened reservation row, the log-in is tried again after the login gap.
    if (!id_resa)
        return {{at + std::chrono::seconds(options_.login_gap_seconds), &s, Kind::login}};
    {
        const std::lock_guard lock(figures_.mutex);
        ++figures_.logins;
    }
    // Session lengths are exponential with a mean of session_minutes. The added second keeps every
    // session at least 1 s long; for example, a draw of 0.4 s puts the end 1.4 s after the log-in.
    std::exponential_distribution<double> length(1.0 / (options_.session_minutes * 60));
    s.in_session = true;
    s.id_resa = *id_resa;
    s.status = 0;
    s.elapsed = 0;
    s.session_end = at + std::chrono::milliseconds(static_cast<long>(length(random) * 1000) + 1000);
    return {{at + 1s, &s, Kind::status_poll}};
}

std::vector<LoadSimulation::Event> LoadSimulation::end_session(LoadStation &s, Clock::time_point at) {
    s.in_session = false;
    // The charge goes into the station's keeper first. It is also put into the figures keyed by
    // reservation, which charges_match later compares with the closed rows.
    s.charges.keep({s.id_resa, charged_minutes(s.elapsed), ReservationStatus::charged});
    {
        const std::lock_guard lock(figures_.mutex);
        ++figures_.sessions_ended;
        figures_.charges[s.id_resa] = charged_minutes(s.elapsed);
    }
    return start_up(s, at);
}

std::vector<LoadSimulation::Event> LoadSimulation::start_up(LoadStation &s, Clock::time_point at) {
    bool written = false;
    timed(s, [&] {
        written = replay(s);
        return !written;
    });
    // While the replay leaves anything unwritten, the start-up repeats every 7 s and no log-in is
    // scheduled.
    if (!written)
        return {{at + 7s, &s, Kind::start_up}};
    // After a start-up that wrote everything, pick-up polling resumes a second later and the
    // log-in follows after the login gap.
    return {{at + std::chrono::seconds(options_.login_gap_seconds), &s, Kind::login},
            {at + 1s, &s, Kind::pick_up_poll}};
}

bool LoadSimulation::replay(LoadStation &s) {
    ChargeKeeper::Replay replay = s.charges.take_replay();
    // before counts the journal's entries plus the charges not yet journaled; a journal that
    // cannot be read counts as empty.
    const std::size_t before =
        replay.journal.read().value_or(std::vector<JournalEntry>()).size() + replay.unjournaled.size();
    const ReplayLeft left = replay.run(s.db);
    const std::size_t after = left.journaled + left.unjournaled.size();
    // Charges the replay could not journal go back to the keeper, so the next replay tries them
    // again.
    s.charges.give_back(left.unjournaled);
    const std::lock_guard lock(figures_.mutex);
    // before minus after is how many charges this replay wrote; for example, 3 pending with 1 left
    // adds 2.
    figures_.charges_written += static_cast<long>(before - after);
    return after == 0;
}

} // namespace bench
