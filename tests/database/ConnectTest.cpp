// A connection opens only with a configuration that reaches the server;
// without one every statement fails quietly and nothing reaches the database.
#include "tests/database/DatabaseFixture.h"

#include "client/configuration/ConfigFiles.h"

#include <QFile>

#include <stdexcept>

namespace {

struct UnreachableCase {
    const char *label;
    // Leaves the working folder's database configuration as the case needs it.
    void (*configure)(const QString &config_path);
};

void PrintTo(const UnreachableCase &c, std::ostream *os) {
    *os << c.label;
}

const UnreachableCase unreachable_cases[] = {
    {"missing_file", [](const QString &path) { QFile::remove(path); }},
    {"empty_file",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
     }},
    {"wrong_password",
     [](const QString &) {
         const TestDatabase &t = TestDatabase::instance();
         ASSERT_TRUE(write_db_config({t.name(), t.host(), t.user(), "pas-le-bon-" + t.password()}));
     }},
    {"unknown_user",
     [](const QString &) {
         const TestDatabase &t = TestDatabase::instance();
         ASSERT_TRUE(write_db_config({t.name(), t.host(), "inconnu", t.password()}));
     }},
    {"unknown_database",
     [](const QString &) {
         const TestDatabase &t = TestDatabase::instance();
         ASSERT_TRUE(write_db_config({"kiolan_absente", t.host(), t.user(), t.password()}));
     }},
};

class UnreachableDatabaseTest : public DatabaseFixture,
                                public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableDatabaseTest, ConnectionFailsAndStatementsFailQuietly) {
    GetParam().configure(folder.file(config_files::db_file_name));
    {
        const ScopedConnection connection(db);
        EXPECT_FALSE(connection.connected());
        EXPECT_FALSE(db.is_connected());
        EXPECT_FALSE(db.last_error().isEmpty());

        EXPECT_FALSE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
        EXPECT_FALSE(db.insert_with_id("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
        EXPECT_TRUE(db.first_row("SELECT 1").failed());
        EXPECT_FALSE(db.all_rows([](const SqlRow &) { FAIL(); }, "SELECT 1"));
    }
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 0);
}

INSTANTIATE_TEST_SUITE_P(Configurations, UnreachableDatabaseTest, ::testing::ValuesIn(unreachable_cases),
                         CaseLabelName());

using ConnectTest = DatabaseFixture;

// Nothing is cached: a configuration written after a failed attempt serves the next connection.
TEST_F(ConnectTest, ConfigurationIsReadAgainAtEveryConnection) {
    QFile::remove(folder.file(config_files::db_file_name));
    ASSERT_FALSE(ScopedConnection(db).connected());

    folder.bind_test_database();
    const ScopedConnection connection(db);
    ASSERT_TRUE(connection.connected());
    EXPECT_TRUE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));

    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 1);
}

// Once its scope is left the object holds no connection, and statements fail until the next one.
TEST_F(ConnectTest, StatementsFailAfterTheConnectionsScope) {
    {
        const ScopedConnection connection(db);
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(db.is_connected());
    }
    EXPECT_FALSE(db.is_connected());
    EXPECT_FALSE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 0);
}

// A scope left by an exception closes its connection too.
TEST_F(ConnectTest, ScopeLeftByAnExceptionClosesTheConnection) {
    try {
        const ScopedConnection connection(db);
        ASSERT_TRUE(connection.connected());
        throw std::runtime_error("ends the scope");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(db.is_connected());
}

// The client reads no local file for the server: a server, or whoever answers
// in its place, cannot have a file of the workstation sent to it.
TEST_F(ConnectTest, ServerCannotAskForALocalFile) {
    QFile file(folder.file("secret.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contenu local\n");
    file.close();
    const ScopedConnection connection(db);
    ASSERT_TRUE(connection.connected());

    EXPECT_FALSE(
        db.write("LOAD DATA LOCAL INFILE '%s' INTO TABLE `database_probe` (`label`)", file.fileName()));

    EXPECT_EQ(server.count(QString("SELECT COUNT(*) FROM `%1`").arg(probe_table)), 0);
}

} // namespace
