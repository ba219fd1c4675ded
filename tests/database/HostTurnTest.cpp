// With further hosts, a connection that fails, or a server that is not ready,
// gives way to the next server in turn; the turn starts where the last
// connection was served, or at the server the workstation's key picks.
#include "tests/database/DatabaseFixture.h"

#include "client/configuration/ConfigFiles.h"
#include "tests/support/ServerAdministrator.h"
#include "tests/support/SilentHost.h"

#include <QSet>

#include <algorithm>
#include <chrono>

namespace {

using platform::DatabaseHost;

DatabaseSettings with_hosts(std::vector<DatabaseHost> further, bool spread = false, QString key = {}) {
    DatabaseSettings settings = test_database_settings();
    settings.further_hosts = std::move(further);
    settings.spread_hosts = spread;
    settings.spread_key = std::move(key);
    return settings;
}

TEST(HostsInTurn, InOrderAreTheConfigurationFilesHostThenTheFurtherOnes) {
    const auto hosts = hosts_in_turn("db1", with_hosts({{"db2", 3307}, {"db3", 0}}));
    EXPECT_EQ(hosts, (std::vector<DatabaseHost>{{"db1", 0}, {"db2", 3307}, {"db3", 0}}));
    EXPECT_EQ(hosts_in_turn("db1", with_hosts({})), (std::vector<DatabaseHost>{{"db1", 0}}));
}

// Spread: the same list begun elsewhere and wrapped round; one key always picks
// the same server, and the workstations' keys pick every server.
TEST(HostsInTurn, SpreadBeginsWhereTheKeyPicksAndWrapsRound) {
    const std::vector<DatabaseHost> further{{"db2", 0}, {"db3", 0}};
    const std::vector<DatabaseHost> in_order = hosts_in_turn("db1", with_hosts(further));
    QSet<QString> first_hosts;
    for (int i = 1; i <= 30; ++i) {
        const QString key = QString("poste-%1").arg(i);
        const auto spread = hosts_in_turn("db1", with_hosts(further, true, key));
        ASSERT_EQ(spread.size(), in_order.size());
        const auto start = std::find(in_order.begin(), in_order.end(), spread.front());
        ASSERT_NE(start, in_order.end());
        std::vector<DatabaseHost> rotated = in_order;
        std::rotate(rotated.begin(), rotated.begin() + (start - in_order.begin()), rotated.end());
        EXPECT_EQ(spread, rotated) << key.toStdString();
        EXPECT_EQ(spread, hosts_in_turn("db1", with_hosts(further, true, key)));
        first_hosts.insert(spread.front().host);
    }
    EXPECT_EQ(first_hosts, (QSet<QString>{"db1", "db2", "db3"}));
}

// The test server listens on 127.0.0.1 only: on 127.0.0.7 and .8 its port is closed (the
// other tests keep silent hosts on .2 to .5).
constexpr const char *closed_host = "127.0.0.7";

DatabaseHost test_server() {
    return {"127.0.0.1", SilentHost::database_port()};
}

class HostTurnTest : public DatabaseFixture {
protected:
    void point_at(const QString &host) {
        ASSERT_TRUE(write_db_config({server.name(), host, server.user(), server.password()}));
    }
    // The server's port and the account's host as the server sees them.
    static int port_of(Database &db) { return db.first_row("SELECT @@port")->single_integer(); }
    // A Galera node desyncs while it takes a read lock, and is then rightly
    // passed over: what such a test holds one server to is not shown on a cluster.
    static bool on_a_cluster() { return !test_further_hosts().empty(); }
    static QString client_host_of(Database &db) {
        const QString user = db.first_row("SELECT USER()")->single_text();
        return user.mid(user.indexOf('@') + 1);
    }
};

TEST_F(HostTurnTest, ClosedFirstHostGivesWayToTheNext) {
    point_at(closed_host);
    Database turning(with_hosts({test_server()}));
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_EQ(port_of(turning), test_server().port);
    EXPECT_TRUE(turning.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 1);
}

// The configuration file's host is reached on database/port, not on the
// client library's default, which the tests' environment (MYSQL_TCP_PORT)
// points at the test server: port 1 is closed, and the test server's own
// port serves.
TEST_F(HostTurnTest, ConfigurationFilesHostTakesThePortOfTheSettings) {
    point_at("127.0.0.1");
    for (const int port : {1, test_server().port}) {
        DatabaseSettings settings = with_hosts({});
        settings.port = port;
        EXPECT_EQ(hosts_in_turn("127.0.0.1", settings), (std::vector<DatabaseHost>{{"127.0.0.1", port}}));
        Database on_port(settings);
        const ScopedConnection connection(on_port);
        ASSERT_EQ(connection.connected(), port != 1) << port << ": " << on_port.last_error().toStdString();
        if (connection.connected())
            EXPECT_EQ(port_of(on_port), port);
    }
}

// Every server tried is named with its reason.
TEST_F(HostTurnTest, WhenEveryHostFailsEachIsNamed) {
    point_at(closed_host);
    Database turning(with_hosts({{"127.0.0.8", test_server().port}}));
    const ScopedConnection connection(turning);
    EXPECT_FALSE(connection.connected());
    const QString error = turning.last_error();
    EXPECT_TRUE(error.startsWith("127.0.0.7: ")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString("; 127.0.0.8:%1: ").arg(test_server().port))) << error.toStdString();
    EXPECT_TRUE(turning.first_row("SELECT 1").failed());
}

// The next connection starts at the server that served the last one, so a
// dead server costs one attempt, not one for each piece of work: here the
// configuration file's host answers again, and the socket's server still serves.
TEST_F(HostTurnTest, NextConnectionStartsAtTheServerThatServedTheLast) {
    point_at(closed_host);
    DatabaseSettings settings = with_hosts({{"localhost", 0}});
    settings.keep_connection = false;
    Database turning(settings);
    {
        const ScopedConnection connection(turning);
        ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
        EXPECT_EQ(client_host_of(turning), "localhost");
    }
    point_at("127.0.0.1");
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_EQ(client_host_of(turning), "localhost");
}

// A kept connection that its server drops fails its piece of work; the next
// piece connects again, through the servers in turn.
TEST_F(HostTurnTest, DroppedKeptConnectionFailsOnePieceAndTheNextConnectsAgain) {
    point_at(closed_host);
    DatabaseSettings settings = with_hosts({test_server()});
    settings.keep_connection = true;
    Database turning(settings);
    int id = 0;
    {
        const ScopedConnection connection(turning);
        ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
        id = turning.first_row("SELECT CONNECTION_ID()")->single_integer();
    }
    ServerAdministrator::over_socket().run(QString("KILL CONNECTION %1").arg(id));
    {
        const ScopedConnection connection(turning);
        EXPECT_TRUE(turning.first_row("SELECT 1").failed());
    }
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_NE(turning.first_row("SELECT CONNECTION_ID()")->single_integer(), id);
}

// A server whose connection was lost failed: the next connection starts at the
// one after it, not on it again (a dead server would cost every workstation a
// connection time-out more).
TEST_F(HostTurnTest, TurnStartsAfterTheServerWhoseConnectionWasLost) {
    point_at("127.0.0.1");
    DatabaseSettings settings = with_hosts({{"localhost", 0}});
    settings.keep_connection = true;
    Database turning(settings);
    int id = 0;
    {
        const ScopedConnection connection(turning);
        ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
        id = turning.first_row("SELECT CONNECTION_ID()")->single_integer();
    }
    ASSERT_EQ(turning.serving_host(), (DatabaseHost{"127.0.0.1", 0}));
    ServerAdministrator::over_socket().run(QString("KILL CONNECTION %1").arg(id));
    {
        const ScopedConnection connection(turning);
        EXPECT_TRUE(turning.first_row("SELECT 1").failed());
    }
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_EQ(turning.serving_host(), (DatabaseHost{"localhost", 0}));
}

// A write whose answer is lost (the read time-out passed while a read lock
// held it) is ended on the server before the write returns: the
// server does not carry it out once the lock is lifted.
TEST_F(HostTurnTest, WriteWhoseAnswerIsLostIsEndedOnTheServer) {
    if (on_a_cluster())
        GTEST_SKIP() << "a cluster's node desyncs under a read lock";
    point_at("127.0.0.1");
    DatabaseSettings settings = test_database_settings();
    settings.read = 1;
    Database db(settings);
    ServerAdministrator admin = ServerAdministrator::over_socket();
    admin.lock_for_reads(server.name(), "tab_resa");
    bool written = true;
    {
        const ScopedConnection connection(db);
        written = db.write("INSERT INTO `tab_resa` (`id_computer_resa`) VALUES ('%d')", 7);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(db.write_outcome_unknown());
    EXPECT_FALSE(admin.read_lock_holds_a_statement(server.name()));
    admin.unlock();
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_resa`"), 0);
}

// Causal reads: a server without a Galera provider has nothing to wait for,
// and its session is left as it was (plain MariaDB knows wsrep_sync_wait, and
// ignores it without a provider); a Galera node waits for every write the
// cluster committed before each read.
TEST_F(HostTurnTest, CausalReadsAreSetOnAGaleraNodeOnly) {
    point_at("127.0.0.1");
    Database db(test_database_settings());
    const ScopedConnection connection(db);
    ASSERT_TRUE(connection.connected()) << db.last_error().toStdString();
    EXPECT_TRUE(db.read_causally()) << db.last_error().toStdString();
    const bool galera = !db.first_row("SHOW STATUS LIKE 'wsrep_provider_name'")->text("Value").isEmpty();
    EXPECT_EQ(db.first_row("SELECT @@SESSION.wsrep_sync_wait")->single_integer(), galera ? 1 : 0);
}

// Against a test cluster: node 3, changed through its administrator.
class ClusterNodeTest : public HostTurnTest {
protected:
    void SetUp() override {
        HostTurnTest::SetUp();
        const QStringList sockets =
            qEnvironmentVariable("KIOLAN_TEST_GALERA_SOCKETS").split(' ', Qt::SkipEmptyParts);
        if (sockets.size() < 3 || test_further_hosts().size() < 2)
            GTEST_SKIP() << "no test cluster: scripts/galera-cluster.sh's env.sh names one";
        node_.emplace(sockets[2]);
    }
    // Node 3, the second further host.
    static DatabaseHost node_host() { return test_further_hosts()[1]; }

    std::optional<ServerAdministrator> node_;
};

// Against a test cluster: a node cut off from the others (Galera's gmcast.isolate)
// leaves the primary component and says wsrep_ready OFF; it is passed over.
class NotReadyNodeTest : public ClusterNodeTest {
protected:
    void SetUp() override {
        ClusterNodeTest::SetUp();
        if (!node_)
            return;
        node_->run("SET GLOBAL wsrep_provider_options='gmcast.isolate=1'");
        isolated_ = true;
        ASSERT_TRUE(node_->wait_for_status("wsrep_ready", "OFF"));
    }
    void TearDown() override {
        if (isolated_) {
            node_->run("SET GLOBAL wsrep_provider_options='gmcast.isolate=0'");
            EXPECT_TRUE(node_->wait_for_status("wsrep_local_state_comment", "Synced"));
            EXPECT_TRUE(node_->wait_for_status("wsrep_ready", "ON"));
        }
        ClusterNodeTest::TearDown();
    }
    static DatabaseHost isolated_host() { return node_host(); }

    bool isolated_ = false;
};

TEST_F(NotReadyNodeTest, NodeThatIsNotReadyCountsAsFailed) {
    point_at(closed_host);
    Database turning(with_hosts({isolated_host()}));
    const ScopedConnection connection(turning);
    EXPECT_FALSE(connection.connected());
    EXPECT_TRUE(
        turning.last_error().contains(isolated_host().text() + ": the server is not ready (wsrep_ready OFF)"))
        << turning.last_error().toStdString();
}

TEST_F(NotReadyNodeTest, NodeThatIsNotReadyGivesWayToTheNext) {
    point_at(closed_host);
    Database turning(with_hosts({isolated_host(), test_server()}));
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_EQ(port_of(turning), test_server().port);
}

// A node that is a donor (wsrep_desync, as an rsync donor is for the whole
// transfer) still says wsrep_ready ON, but it is not Synced and may hold or
// refuse writes: it is passed over; and with spread, the workstation whose
// own node it is comes back to it once it is Synced.
class DesyncedNodeTest : public ClusterNodeTest {
protected:
    void SetUp() override {
        ClusterNodeTest::SetUp();
        if (node_)
            desync(true);
    }
    void TearDown() override {
        if (node_ && desynced_)
            desync(false);
        ClusterNodeTest::TearDown();
    }
    void desync(bool on) {
        node_->run(QString("SET GLOBAL wsrep_desync = %1").arg(on ? "ON" : "OFF"));
        desynced_ = on;
        ASSERT_TRUE(node_->wait_for_status("wsrep_local_state_comment", on ? "Donor/Desynced" : "Synced"));
        EXPECT_EQ(node_->status("wsrep_ready"), "ON");
    }
    static DatabaseHost desynced_host() { return node_host(); }

    bool desynced_ = false;
};

// A node that is no longer Synced gives no causal read: what is read there
// could miss a write certified elsewhere, so the read counts as failed.
TEST_F(DesyncedNodeTest, ANodeThatIsNotSyncedGivesNoCausalRead) {
    if (!node_)
        return;
    desync(false);
    point_at(closed_host);
    Database db(with_hosts({desynced_host()}));
    const ScopedConnection connection(db);
    ASSERT_TRUE(connection.connected()) << db.last_error().toStdString();
    EXPECT_TRUE(db.read_causally()) << db.last_error().toStdString();
    desync(true);
    EXPECT_FALSE(db.read_causally());
    EXPECT_TRUE(db.last_error().contains("Donor/Desynced")) << db.last_error().toStdString();
}

// A node that takes no writes (read-only here; a node not yet prepared for
// statements, 1047, likewise) refuses a write without running it: the write
// runs on the next node, and the turn starts after the refusing one.
class ReadOnlyNodeTest : public ClusterNodeTest {
protected:
    void SetUp() override {
        ClusterNodeTest::SetUp();
        if (!node_)
            return;
        node_->run("SET GLOBAL read_only = 1");
        ASSERT_TRUE(node_->wait_for_status("wsrep_local_state_comment", "Synced"));
    }
    void TearDown() override {
        if (node_)
            node_->run("SET GLOBAL read_only = 0");
        ClusterNodeTest::TearDown();
    }
};

TEST_F(ReadOnlyNodeTest, WriteRefusedByTheNodeRunsOnTheNext) {
    point_at(closed_host);
    Database turning(with_hosts({node_host(), test_server()}));
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    ASSERT_EQ(turning.serving_host(), node_host());
    EXPECT_TRUE(turning.write("INSERT INTO `tab_resa` (`id_computer_resa`) VALUES ('%d')", 7))
        << turning.last_error().toStdString();
    EXPECT_EQ(turning.serving_host(), test_server());
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_resa`"), 1);
}

TEST_F(DesyncedNodeTest, DonorIsPassedOverThoughItSaysReady) {
    point_at(closed_host);
    Database turning(with_hosts({desynced_host(), test_server()}));
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_EQ(port_of(turning), test_server().port);
    EXPECT_EQ(turning.serving_host(), test_server());
}

TEST_F(DesyncedNodeTest, SpreadComesBackToTheOwnNodeOnceItIsSynced) {
    point_at(closed_host);
    const std::vector<DatabaseHost> further{desynced_host(), test_server()};
    // A workstation's key whose own node is node 3.
    QString key;
    for (int i = 1; key.isEmpty() && i < 100; ++i)
        if (hosts_in_turn(closed_host, with_hosts(further, true, QString("poste-%1").arg(i))).front() ==
            desynced_host())
            key = QString("poste-%1").arg(i);
    ASSERT_FALSE(key.isEmpty());
    DatabaseSettings settings = with_hosts(further, true, key);
    settings.keep_connection = true;
    settings.own_host_retry = std::chrono::seconds(0);
    Database turning(settings);
    {
        const ScopedConnection connection(turning);
        ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
        EXPECT_EQ(turning.serving_host(), test_server());
    }
    desync(false);
    const ScopedConnection connection(turning);
    ASSERT_TRUE(connection.connected()) << turning.last_error().toStdString();
    EXPECT_EQ(turning.serving_host(), desynced_host());
    EXPECT_EQ(port_of(turning), desynced_host().port);
}

} // namespace
