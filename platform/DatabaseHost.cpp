/*
 * Reads and writes addresses of database servers: a plain host name or a bracketed IPv6 address,
 * each with an optional port, and comma-separated lists of them. Each list entry that is not blank
 * goes to parse_database_host. That function trims the entry, splits the host from the port and
 * checks both. text() writes the same form back.
 */
#include "platform/DatabaseHost.h"

#include <QStringList>

namespace platform {

namespace {

// A port written out in full: digits only, 1 to 65535.
std::optional<int> parse_port(const QString &text) {
    // More than five characters cannot be a valid port, and the limit keeps toInt in range;
    // leading zeros pass, so "08080" gives 8080.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? std::optional(port) : std::nullopt;
}

bool plain_host(const QString &host) {
    if (host.isEmpty())
        return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

} // namespace

QString DatabaseHost::text() const {
    // A colon can only come from a bracketed address, so "::1" with port 3306 prints as
    // "[::1]:3306".
    const QString name = host.contains(':') ? "[" + host + "]" : host;
    return port ? name + ":" + QString::number(port) : name;
}

std::optional<DatabaseHost> parse_database_host(const QString &text) {
    const QString value = text.trimmed();
    QString host, port;
    if (value.startsWith('[')) {
        const qsizetype close = value.indexOf(']');
        if (close < 0)
            return std::nullopt;
        host = value.mid(1, close - 1);
        const QString rest = value.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return std::nullopt;
        port = rest.mid(1);
        // The bracketed host must hold a colon, so "[db]" fails, and "[::1]:" with nothing after
        // the colon fails.
        if (host.isEmpty() || !host.contains(':') || (rest.startsWith(':') && port.isEmpty()))
            return std::nullopt;
        for (const QChar c : host)
            if (!(c.isDigit() || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
                return std::nullopt;
    } else {
        const qsizetype colon = value.indexOf(':');
        // Only the first colon splits, so "a:1:2" gives port "1:2", which parse_port refuses.
        host = colon < 0 ? value : value.left(colon);
        port = colon < 0 ? QString() : value.mid(colon + 1);
        if (!plain_host(host) || (colon >= 0 && port.isEmpty()))
            return std::nullopt;
    }
    // No port written gives 0, the client library's default.
    if (port.isEmpty())
        return DatabaseHost{host, 0};
    const std::optional<int> number = parse_port(port);
    if (!number)
        return std::nullopt;
    return DatabaseHost{host, *number};
}

std::optional<std::vector<DatabaseHost>> parse_database_hosts(const QString &list) {
    std::vector<DatabaseHost> hosts;
    for (const QString &entry : list.split(',')) {
        if (entry.trimmed().isEmpty())
            continue;
        const std::optional<DatabaseHost> host = parse_database_host(entry);
        if (!host)
            return std::nullopt;
        hosts.push_back(*host);
    }
    return hosts;
}

} // namespace platform
