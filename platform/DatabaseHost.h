#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform {

// One server of the shared database: a host name or address and a TCP port,
// 0 for the client library's default (MYSQL_TCP_PORT, else 3306).
struct DatabaseHost {
    QString host;
    int port = 0;
    bool operator==(const DatabaseHost &) const = default;
    // host, or host:port when a port is set, as it is written in kiolan.ini.
    QString text() const;
};

// "host", "host:port", or an IPv6 address as "[address]" or "[address]:port";
// nothing for an empty host, a port outside 1 to 65535, or anything else.
std::optional<DatabaseHost> parse_database_host(const QString &text);
// A list of them separated by commas (empty entries skipped); nothing when an
// entry is not one.
std::optional<std::vector<DatabaseHost>> parse_database_hosts(const QString &list);

} // namespace platform
