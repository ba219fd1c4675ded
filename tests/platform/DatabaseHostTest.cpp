// A server written as host, host:port or [IPv6]:port reads back as it was
// written, and a list of them is taken whole or not at all.
#include "platform/DatabaseHost.h"

#include <gtest/gtest.h>

namespace {

using platform::DatabaseHost;

TEST(DatabaseHostTest, TextIsWhatWasParsed) {
    for (const char *text : {"db2", "db2.espace.local:3307", "10.0.0.3:3306", "[fd00::3]:3306", "[::1]"}) {
        const std::optional<DatabaseHost> host = platform::parse_database_host(text);
        ASSERT_TRUE(host.has_value()) << text;
        EXPECT_EQ(host->text(), text);
    }
}

TEST(DatabaseHostTest, ListIsTakenWholeOrNotAtAll) {
    EXPECT_EQ(platform::parse_database_hosts(" db2, ,db3:3307,"),
              (std::vector<DatabaseHost>{{"db2", 0}, {"db3", 3307}}));
    EXPECT_EQ(platform::parse_database_hosts(""), std::vector<DatabaseHost>{});
    EXPECT_EQ(platform::parse_database_hosts("db2,db3:0"), std::nullopt);
    EXPECT_EQ(platform::parse_database_hosts("db2;db3"), std::nullopt);
}

} // namespace
