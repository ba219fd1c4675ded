#pragma once

#include "bench/LoadFigures.h"
#include "bench/LoadOptions.h"
#include "bench/LoadStation.h"

#include <random>
#include <vector>

namespace bench {

// The client's schedule for the simulated workstations: the session's status
// poll each second, the heartbeat every 5 s, the pick-up poll every 30 s at the
// login, log-ins and session ends with their charge through the charge journal.
// Each thread runs the workstations given to it; every piece of work's latency
// and failure go to the figures.
class LoadSimulation {
public:
    LoadSimulation(const LoadOptions &o, LoadFigures &f);

    // The life of the workstations given to one thread, until the end of the run.
    void run(std::vector<LoadStation *> stations, unsigned seed);
    // Writes what the journals still hold, as a start-up once the database answers.
    void drain(std::vector<LoadStation *> stations);

private:
    enum class Kind { status_poll, heartbeat, pick_up_poll, login, session_end, start_up };

    struct Event {
        Clock::time_point at;
        LoadStation *station;
        Kind kind;
        bool operator>(const Event &o) const { return at > o.at; }
    };

    double since_start() const;
    // Runs one piece of work and keeps its latency and whether it failed.
    template <typename Work> void timed(LoadStation &s, Work work);
    bool on_killed_node(const LoadStation &s) const;

    std::vector<Event> step(const Event &e, std::mt19937 &random);
    std::vector<Event> status_poll(LoadStation &s, Clock::time_point at);
    std::vector<Event> pick_up_poll(LoadStation &s, Clock::time_point at);
    // The log-in's piece of work, then the session's reservation row opened.
    std::vector<Event> log_in(LoadStation &s, Clock::time_point at, std::mt19937 &random);
    // As the client ends a session: the charge into the journal first, then
    // the journal written by the start-up that follows.
    std::vector<Event> end_session(LoadStation &s, Clock::time_point at);
    // The start-up after a session: the journal written, then the login; while
    // the database does not answer, tried again every 7 seconds as the client does.
    std::vector<Event> start_up(LoadStation &s, Clock::time_point at);
    // true when nothing is left to write.
    bool replay(LoadStation &s);

    const LoadOptions &options_;
    LoadFigures &figures_;
    const Clock::time_point start_;
};

} // namespace bench
