#pragma once

// One workstation of the fault campaign: the whole client (a Kiosk on the
// offscreen platform, its platform services the tests' doubles, its database
// work real) in a folder of its own, with its own journal and computer row,
// driven by a scripted crowd. The clock runs faster than real time by the
// campaign's factor: each fake second the duties due are ticked, as their
// timers would, and the answers of the workers applied. What the client did
// goes line by line into record.txt (see CampaignChecker.h).

#include <QDateTime>

#include <cstdint>

// The campaign's shared time: every process derives the same fake time from
// the real one, so that rows written from outside agree with the workstations.
struct Timeline {
    std::int64_t origin_real_ms = 0; // real time (ms since the epoch) at the fake origin
    QDateTime origin_fake;           // the fake origin, a morning of today
    int factor = 5;                  // fake seconds per real second

    QDateTime fake_now() const;
    static std::int64_t real_ms_now();
};

struct StationOptions {
    int index = 0; // computer, visitor account, staff account and MAC address
    int stations = 0;
    unsigned seed = 0;
    Timeline timeline;
};

// The accounts of the campaign's database, by workstation number.
namespace campaign_accounts {
constexpr int booked_offset = 1000; // visitors the web application books a workstation for
constexpr int staff_offset = 2000;
// Visitors with a number divisible by this have three minutes a day, the others ten hours.
constexpr int short_credit_every = 4;
inline bool short_credit(int visitor) {
    return visitor % short_credit_every == 0;
}
} // namespace campaign_accounts

// Runs the workstation in the current folder until SIGTERM; returns the exit status.
int run_station(const StationOptions &options);
