#pragma once

// The fault campaign's conductor: sets up the campaign's database on the
// private server (or cluster) of the environment, starts the workstations
// (one process each, see CampaignStation.h) behind the relay, plays the web
// application (reservations and workshops opened and closed from outside)
// and the fault schedule, stops everything after the run and its settle time,
// and hands the result to the checker.

#include "bench/InjectedFault.h"

#include <string>
#include <vector>

struct CampaignOptions {
    int seconds = 60;
    int stations = 30;
    unsigned seed = 1;
    int factor = 5;       // fake seconds per real second
    bool cluster = false; // the three-node cluster of scripts/galera-cluster.sh
    std::string folder;   // the run's folder: the workstations' folders, the records
    std::string program;  // this program, started again for each workstation
    std::string source;   // the project's folder, for its scripts and schema
};

// The seconds at the end of a run without faults, for the workstations to settle.
inline int settle_seconds(int seconds) {
    return seconds / 10 > 20 ? seconds / 10 : 20;
}

// Runs the whole campaign; returns the exit status (1 when violations were found).
int run_campaign(const CampaignOptions &options);
// The checker again over a kept run's folder, its server started again and its env.sh sourced.
int check_again(const std::string &folder, bool cluster);
