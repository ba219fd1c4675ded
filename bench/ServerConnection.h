#pragma once

// The private MariaDB server of scripts/db-server.sh (its env.sh sourced) seen
// through the bare client library: what the benchmarks, the load simulator and
// the fault campaign share.

#include <mysql.h>

#include <memory>
#include <string>

namespace bench {

struct Server {
    std::string host, user, password;
};

// The server of the environment; throws when env.sh was not sourced.
Server server_from_environment();

struct Close {
    void operator()(MYSQL *m) const { mysql_close(m); }
};
struct Free {
    void operator()(MYSQL_RES *r) const { mysql_free_result(r); }
};
using Connection = std::unique_ptr<MYSQL, Close>;

// A connection to the server (no database chosen), UTF-8 texts; throws on failure.
Connection connect_utf8(const Server &s, unsigned long flags = 0);
// Runs a statement (several with CLIENT_MULTI_STATEMENTS), dropping any answer; throws on failure.
void run_or_throw(MYSQL *m, const std::string &sql);

// A variable of the environment; throws, naming it, when it is not set.
std::string environment(const char *name);
// A file's whole text without its surrounding white space; throws when it cannot be read.
std::string file_text(const std::string &path);

} // namespace bench
