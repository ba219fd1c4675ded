#pragma once

#include "bench/LoadOptions.h"
#include "client/database/Database.h"
#include "client/sessions/ChargeKeeper.h"

#include <QString>

#include <cstdint>

namespace bench {

// One simulated workstation: its own Database (and so its own connection),
// its own charge journal, and where it is in the client's life.
struct LoadStation {
    LoadStation(int i, const DatabaseSettings &settings);

    // The database settings of workstation i: the client's connection mode and
    // TLS setting, a cluster's other nodes as further hosts.
    static DatabaseSettings settings(const LoadOptions &o, int i);

    std::uint32_t id; // its computer and its visitor account
    QString login, password;
    Database db;
    ChargeKeeper charges;
    bool in_session = false;
    bool displaced = false; // the killed node served it when the kill came
    std::uint32_t id_resa = 0, status = 0, elapsed = 0;
    Clock::time_point session_end;
};

} // namespace bench
