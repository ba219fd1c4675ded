#include "bench/LoadStation.h"

#include "bench/LoadCluster.h"
#include "bench/ServerConnection.h"

namespace bench {

LoadStation::LoadStation(int i, const DatabaseSettings &settings)
    : id(static_cast<std::uint32_t>(i)), login("v" + QString::number(i)), password("p" + QString::number(i)),
      db(settings), charges(ChargeJournal(QString("journal-%1.txt").arg(i))) {}

// Each workstation spreads by a name of its own, as each real one by its host name.
DatabaseSettings LoadStation::settings(const LoadOptions &o, int i) {
    DatabaseSettings settings;
    settings.keep_connection = o.keep_connection;
    settings.tls_required = o.tls;
    settings.tls_ca = QString::fromStdString(environment("KIOLAN_TEST_DB_TLS_CA"));
    settings.further_hosts = further_hosts_from_environment();
    settings.spread_hosts = o.spread_hosts;
    settings.spread_key = QString("poste-%1").arg(i);
    return settings;
}

} // namespace bench
