#pragma once

// The fault campaign's checker: reads the database (tab_resa, the triggers'
// log of every write to it with its writer, the workshops, the accounts) and
// each workstation's own record, and counts the violations of what a session
// promises:
//   a  every session that ran has its row closed exactly once, with the
//      client's charge of the seconds it ran (Session::close());
//   b  no row left open without a live session on its workstation;
//   c  no session without a login accepted there, or a row or workshop booked
//      for that workstation (a row picked up after a crash of the client
//      that opened it is its own session going on);
//   d  no account in two sessions at once, no workstation with two;
//   e  no charge on a row whose session never ran.
// What is legitimately in flight when the run stops is not counted: a
// session still running whose row is open and whose workstation knows it, a
// booking not yet picked up, a row opened in the last seconds.
//
// A workstation's record.txt holds one line per event, "<ms since the epoch>
// <event> <fields>": boot; type LOGIN right|wrong; found ID_RESA ID_USER;
// workshop_found ID_ATELIER; start KIND ID_USER ID_RESA ID_ATELIER ELAPSED;
// resa ID_RESA; end KIND ID_USER ID_RESA SECONDS DUREE STATUS; vanished KIND
// ID_USER ID_RESA; switch KIND KIND; live KIND ID_USER ID_RESA SECONDS; stuck
// SCREEN; stop.

#include "bench/InjectedFault.h"

#include <mysql.h>

#include <map>
#include <string>
#include <vector>

struct CampaignResult {
    int faults = 0;
    int sessions = 0;
    int violations = 0;
    std::map<char, int> by_promise; // 'a' to 'e', and 'r' for what the client's own rules do
};

// The log of every write to tab_resa with its writer (USER()), kept by two
// triggers, in the current database.
void create_write_log(MYSQL *m);

// Prints the report (per kind of fault: injected and violations; each
// violation) ending with "faults=N sessions=N violations=N".
CampaignResult check_campaign(MYSQL *db, const std::vector<std::string> &station_folders,
                              const std::vector<InjectedFault> &faults, const std::vector<std::string> &kinds,
                              std::int64_t start_ms);
