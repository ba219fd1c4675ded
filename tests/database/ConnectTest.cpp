// connect answers 0 only when connected; without a connection every statement
// fails quietly and nothing reaches the database.
#include "tests/database/AccesBddFixture.h"

#include "client/database/ConfigFiles.h"

#include <QFile>

namespace {

struct UnreachableCase {
    const char *name;
    // Leaves the working folder's database configuration as the case needs it.
    void (*configure)(Acces_bdd &db, const QString &config_path);
};

void PrintTo(const UnreachableCase &c, std::ostream *os) {
    *os << c.name;
}

const UnreachableCase unreachable_cases[] = {
    {"missing_file", [](Acces_bdd &, const QString &path) { QFile::remove(path); }},
    {"empty_file",
     [](Acces_bdd &, const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
     }},
    {"wrong_password",
     [](Acces_bdd &db, const QString &) {
         const TestDatabase &t = TestDatabase::instance();
         db.write_db_config(t.name(), t.host(), t.user(), "pas-le-bon-" + t.password());
     }},
    {"unknown_user",
     [](Acces_bdd &db, const QString &) {
         const TestDatabase &t = TestDatabase::instance();
         db.write_db_config(t.name(), t.host(), "inconnu", t.password());
     }},
    {"unknown_database",
     [](Acces_bdd &db, const QString &) {
         const TestDatabase &t = TestDatabase::instance();
         db.write_db_config("kiolan_absente", t.host(), t.user(), t.password());
     }},
};

class UnreachableDatabaseTest : public AccesBddFixture,
                                public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableDatabaseTest, ConnectGivesOneAndStatementsFailQuietly) {
    GetParam().configure(db, folder.file(config_files::db_file_name));

    EXPECT_EQ(db.connect(), 1);
    EXPECT_FALSE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
    EXPECT_FALSE(db.insert_with_id("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
    EXPECT_FALSE(db.first_row("SELECT 1").has_value());
    EXPECT_EQ(db.row_count("SELECT 1"), 0);
    db.disconnect();

    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 0);
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Configurations, UnreachableDatabaseTest, ::testing::ValuesIn(unreachable_cases),
                         CaseName());

using ConnectTest = AccesBddFixture;

// Nothing is cached: a configuration written after a failed attempt serves the next connect.
TEST_F(ConnectTest, ConfigurationIsReadAgainAtEveryConnect) {
    QFile::remove(folder.file(config_files::db_file_name));
    ASSERT_EQ(db.connect(), 1);

    folder.bind_test_database(fake.platform());
    ASSERT_EQ(db.connect(), 0);
    EXPECT_TRUE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
    db.disconnect();

    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 1);
}

// After disconnect the object holds no connection, and statements fail until the next connect.
TEST_F(ConnectTest, StatementsFailAfterDisconnect) {
    ASSERT_EQ(db.connect(), 0);
    db.disconnect();

    EXPECT_FALSE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 0);
}

// The client reads no local file for the server: a server, or whoever answers
// in its place, cannot have a file of the workstation sent to it.
TEST_F(ConnectTest, ServerCannotAskForALocalFile) {
    QFile file(folder.file("secret.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contenu local\n");
    file.close();
    ASSERT_EQ(db.connect(), 0);

    const QByteArray load =
        QString("LOAD DATA LOCAL INFILE '%s' INTO TABLE `%1` (`label`)").arg(probe_table).toUtf8();
    EXPECT_FALSE(db.write(load.constData(), file.fileName()));
    db.disconnect();

    EXPECT_EQ(server.count(QString("SELECT COUNT(*) FROM `%1`").arg(probe_table)), 0);
}

} // namespace
