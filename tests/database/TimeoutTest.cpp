// A database host that refuses or never answers fails the connection instead
// of freezing the kiosk, and a statement whose answer does not come fails too.
#include "tests/database/DatabaseFixture.h"

#include "client/configuration/ConfigFiles.h"
#include "platform/LocalSettings.h"
#include "tests/support/SilentHost.h"

#include <QSysInfo>

namespace {

// One-second time-outs, set as a workstation's local settings set them.
platform::LocalSettings one_second_timeouts() {
    platform::LocalSettings settings;
    settings.db_connect_timeout = 1;
    settings.db_read_timeout = 1;
    settings.db_write_timeout = 1;
    settings.db_keep_connection = suite_keeps_connection();
    return settings;
}

class TimeoutTest : public DatabaseFixture {
protected:
    void point_at(const QString &host) {
        const TestDatabase &t = TestDatabase::instance();
        ASSERT_TRUE(write_db_config({t.name(), host, t.user(), t.password()}));
    }
    Database quick{database_settings(one_second_timeouts())};
};

// The test server listens on 127.0.0.1 only; the rest of 127/8 is loopback with nothing on that port.
TEST_F(TimeoutTest, RefusedConnectionFails) {
    point_at("127.0.0.2");
    const ScopedConnection connection(quick);
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(quick.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
}

TEST_F(TimeoutTest, HostThatNeverAnswersFails) {
    const SilentHost silent("127.0.0.3", SilentHost::database_port());
    ASSERT_TRUE(silent.listening());
    point_at("127.0.0.3");

    const ScopedConnection connection(quick);
    EXPECT_FALSE(connection.connected());
    EXPECT_TRUE(quick.first_row("SELECT 1").failed());
}

TEST(DatabaseSettings, AreTheLocalSettingsOnes) {
    platform::LocalSettings settings;
    settings.db_connect_timeout = 3;
    settings.db_read_timeout = 40;
    settings.db_write_timeout = 500;
    settings.db_tls_required = true;
    settings.db_tls_ca = "/etc/kiolan/ca.pem";
    settings.db_keep_connection = false;
    settings.db_further_hosts = {{"db2", 3307}, {"db3", 0}};
    settings.db_spread_hosts = true;
    const DatabaseSettings database = database_settings(settings);
    EXPECT_EQ(database.connect, 3);
    EXPECT_EQ(database.read, 40);
    EXPECT_EQ(database.write, 500);
    EXPECT_TRUE(database.tls_required);
    EXPECT_EQ(database.tls_ca, "/etc/kiolan/ca.pem");
    EXPECT_FALSE(database.keep_connection);
    EXPECT_EQ(database.further_hosts, settings.db_further_hosts);
    EXPECT_TRUE(database.spread_hosts);
    EXPECT_EQ(database.spread_key, QSysInfo::machineHostName());
}

TEST_F(TimeoutTest, AnswerThatNeverComesFailsTheStatement) {
    const ScopedConnection connection(quick);
    ASSERT_TRUE(connection.connected());
    EXPECT_TRUE(quick.first_row("SELECT SLEEP(30)").failed());
}

} // namespace
