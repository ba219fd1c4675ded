/*
 * Reads and saves workstation rows against the shared test database. SetUp rebuilds a small set of
 * computers, rooms and espaces for each test. Failures are made in two ways: TableAway renames one
 * table so that only its statements fail, and break_settings makes every statement fail.
 * GeneralLog records the statements the server received, so the tests can check how many steps of
 * a chain ran and with which ids. The saves check the MAC file and the computer row after each
 * outcome.
 */
#include "client/setup/WorkstationRecords.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/GeneralLog.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The state of a look-up and its value, printed alike whatever the type.
template <typename T> std::string described(const LookUp<T> &answer) {
    // The failed state is tested first and none second, so value() is read only for a found
    // answer.
    if (answer.is_failed())
        return "failed";
    if (answer.is_none())
        return "none";
    // A QString prints as text. Any other type is cast to uint32, so a usage value prints as its
    // number, 7 included.
    if constexpr (std::is_same_v<T, QString>)
        return "found " + answer.value().toStdString();
    else
        return "found " + std::to_string(static_cast<std::uint32_t>(answer.value()));
}

class WorkstationRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test database is bound to this folder and its tables are emptied before any rows are
        // seeded, so no test sees rows left by another.
        folder.bind_test_database();
        sql.clear_tables();
        // Espace 3 "Médiathèque d'Aval" holds room 5; room 6 points at no espace.
        sql.exec("INSERT INTO tab_config (id_espace, nom_espace) VALUES (3, 'Médiathèque d''Aval')");
        sql.exec("INSERT INTO tab_salle (id_salle, id_espace) VALUES (5, 3), (6, 42)");
        // Computer 1 is the only configured row. Computer 2's name holds a quote, computer 3 sits
        // in room 6, whose espace has no row, and computer 4 points at room 77, which has no row.
        sql.exec(
            "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
            "configurer_kiolan_computer) VALUES "
            "(1, 'poste-accueil', 5, 2, 1), (2, 'poste l''atelier', 5, 0, 0), (3, 'poste-salle-6', 6, 7, 0), "
            "(4, 'poste-sans-salle', 77, 1, 0)");
    }

    // Settings that reach the server but are refused: every statement fails.
    void break_settings() {
        // Only the password differs from the test database's settings, so the server is reached
        // but refuses every statement.
        ASSERT_TRUE(write_db_config({sql.name(), sql.host(), sql.user(), "not-the-password"}));
    }
    // The stored MAC text, and whether it names none of the adapters.
    std::pair<QString, bool> stored_mac() const {
        // Read against the fake network adapters, so whether the stored MAC names this machine
        // depends on fake.network.
        const std::optional<StoredMac> stored = read_mac_config(fake.network);
        if (!stored)
            return {QString(), true};
        return {stored->adresse_mac, stored->adapter != StoredMac::Adapter::this_machine};
    }

    // Members are built in declaration order, so the working folder exists before the Database
    // handle is made from the test settings.
    FakePlatform fake;
    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    Database db{test_database_settings()};
};

// A table moved away for the length of a scope: its statements fail on a
// connection that still serves the others.
class TableAway {
public:
    // The table keeps its rows under the name with "_away" added; only statements that name the
    // table fail.
    TableAway(TestDatabase &sql, QString table) : sql_(sql), table_(std::move(table)) {
        sql_.exec(QString("RENAME TABLE %1 TO %1_away").arg(table_));
    }
    // Renaming it back in the destructor restores the table when the scope ends, even after a
    // failed assertion.
    ~TableAway() { sql_.exec(QString("RENAME TABLE %1_away TO %1").arg(table_)); }
    // Copies are deleted so that the rename back runs only once.
    TableAway(const TableAway &) = delete;
    TableAway &operator=(const TableAway &) = delete;

private:
    TestDatabase &sql_;
    QString table_;
};

TEST_F(WorkstationRecordsTest, UsageAndNameOfKnownRowsAndOfAMissingRow) {
    EXPECT_EQ(described(read_computer_usage(db, 1)), "found 2");
    EXPECT_EQ(described(read_computer_usage(db, 2)), "found 0");
    // The raw stored value comes back even when it is not a usage the client knows.
    EXPECT_EQ(described(read_computer_usage(db, 3)), "found 7"); // a usage the client does not know
    EXPECT_EQ(described(read_computer_usage(db, 99)), "none");
    EXPECT_EQ(described(read_computer_name(db, 2)), "found poste l'atelier");
    EXPECT_EQ(described(read_computer_name(db, 99)), "none");
}

TEST_F(WorkstationRecordsTest, TheUnconfiguredComputersAreListedFromOneStatement) {
    QStringList names = unconfigured_computer_names(db);
    // db.sql_text() holds the statement text the listing sent, so this checks that a single SELECT
    // did all the work.
    EXPECT_EQ(db.sql_text(),
              "SELECT `nom_computer` FROM `tab_computer` WHERE `configurer_kiolan_computer`!='1'");
    // Sorted because the SELECT has no ORDER BY, so the server's row order is not fixed.
    names.sort();
    EXPECT_EQ(names, QStringList({"poste l'atelier", "poste-salle-6", "poste-sans-salle"}));
}

struct EspaceCase {
    const char *label;
    const char *computer;
    // Whether the chain goes on to the room step, with an empty room id, after the computer step
    // fails.
    bool go_on_after_failed_first;
    const char *table_away; // nullptr: every table there
    const char *answer;
};

void PrintTo(const EspaceCase &c, std::ostream *os) {
    *os << c.label;
}

class ReadComputerEspaceTest : public WorkstationRecordsTest,
                               public ::testing::WithParamInterface<EspaceCase> {};

TEST_P(ReadComputerEspaceTest, FollowsComputerRoomAndEspace) {
    const EspaceCase c = GetParam();
    // An optional, so the table is moved away only for the cases that name one and is put back
    // when the test body ends.
    std::optional<TableAway> away;
    if (c.table_away)
        away.emplace(sql, c.table_away);
    EXPECT_EQ(described(read_computer_espace(db, c.computer, c.go_on_after_failed_first)), c.answer);
}

// Only a failure of the last step reads as failed. A failed first or middle step ends as none,
// whether the chain stops there or goes on with an empty id that finds no row.
INSTANTIATE_TEST_SUITE_P(
    Chain, ReadComputerEspaceTest,
    ::testing::Values(
        EspaceCase{"found", "poste-accueil", true, nullptr, "found Médiathèque d'Aval"},
        EspaceCase{"a quote in the name", "poste l'atelier", false, nullptr, "found Médiathèque d'Aval"},
        EspaceCase{"room has no row", "poste-sans-salle", true, nullptr, "none"},
        EspaceCase{"espace has no row", "poste-salle-6", true, nullptr, "none"},
        EspaceCase{"computer has no row", "poste-inconnu", true, nullptr, "none"},
        EspaceCase{"failed first step ends it", "poste-accueil", false, "tab_computer", "none"},
        EspaceCase{"failed first step goes on with no room", "poste-accueil", true, "tab_computer", "none"},
        EspaceCase{"failed middle step goes on with no espace", "poste-accueil", false, "tab_salle", "none"},
        EspaceCase{"failed last step", "poste-accueil", false, "tab_config", "failed"}),
    CaseLabelName());

// The start-up's look-up of the same chain: a step that fails makes the whole
// look-up fail, and no later step runs without the id it was to find.
struct StrictEspaceCase {
    const char *label;
    const char *computer;
    const char *table_away;
    const char *answer;
    int statements; // of the chain, as the server received them
};

void PrintTo(const StrictEspaceCase &c, std::ostream *os) {
    *os << c.label;
}

class LookUpComputerEspaceTest : public WorkstationRecordsTest,
                                 public ::testing::WithParamInterface<StrictEspaceCase> {};

// Runs with the server's statement log on, to count how far the chain went and to see the ids it
// sent.
TEST_P(LookUpComputerEspaceTest, FailsAtTheFirstStepThatFails) {
    const StrictEspaceCase c = GetParam();
    std::optional<TableAway> away;
    if (c.table_away)
        away.emplace(sql, c.table_away);
    GeneralLog log;
    log.start();
    const LookUp<QString> espace = look_up_computer_espace(db, c.computer);
    log.stop();
    EXPECT_EQ(described(espace), c.answer);
    // The filter keeps only the chain's backtick-quoted SELECTs and drops any other statement the
    // log holds for this database.
    const QStringList statements = log.statements_on(sql.name()).filter("SELECT `");
    EXPECT_EQ(statements.size(), c.statements) << statements.join("\n").toStdString();
    // No step may run with an empty id, which is what going on after a failed step would send.
    for (const QString &statement : statements)
        EXPECT_FALSE(statement.contains("=''")) << statement.toStdString();
    // The failure text has to name the table that was moved away, which shows which step failed.
    if (espace.is_failed()) {
        EXPECT_TRUE(espace.failure().contains(c.table_away)) << espace.failure().toStdString();
    }
}

// Worked counts: a missing computer row stops the chain after 1 statement, a missing room row
// after 2, and a failure stops it at the step that failed.
INSTANTIATE_TEST_SUITE_P(
    Chain, LookUpComputerEspaceTest,
    ::testing::Values(StrictEspaceCase{"found", "poste-accueil", nullptr, "found Médiathèque d'Aval", 3},
                      StrictEspaceCase{"computer has no row", "poste-inconnu", nullptr, "none", 1},
                      StrictEspaceCase{"room has no row", "poste-sans-salle", nullptr, "none", 2},
                      StrictEspaceCase{"espace has no row", "poste-salle-6", nullptr, "none", 3},
                      StrictEspaceCase{"failed first step", "poste-accueil", "tab_computer", "failed", 1},
                      StrictEspaceCase{"failed middle step", "poste-accueil", "tab_salle", "failed", 2},
                      StrictEspaceCase{"failed last step", "poste-accueil", "tab_config", "failed", 3}),
    CaseLabelName());

TEST_F(WorkstationRecordsTest, AFailedFirstStepGoesOnWithAnEmptyRoomOnlyWhenAsked) {
    const TableAway away(sql, "tab_computer");
    for (const bool go_on : {false, true}) {
        GeneralLog log;
        log.start();
        read_computer_espace(db, "poste-accueil", go_on);
        log.stop();
        // The room query with an empty id_salle reaches the server only when go_on is true.
        EXPECT_EQ(
            log.statements_on(sql.name()).contains("SELECT `id_espace` FROM `tab_salle` WHERE `id_salle`=''"),
            go_on)
            << log.statements_on(sql.name()).join("\n").toStdString();
    }
}

TEST_F(WorkstationRecordsTest, FailedStatementsGiveFailedOrAnEmptyList) {
    break_settings();
    EXPECT_TRUE(read_computer_usage(db, 1).is_failed());
    EXPECT_TRUE(read_computer_name(db, 1).is_failed());
    EXPECT_TRUE(read_computer_espace(db, "poste-accueil", true).is_failed());
    // With go_on false the chain stops after its failed first step and answers none. With go_on
    // true it runs on to the last step, whose failure makes the answer failed.
    EXPECT_TRUE(read_computer_espace(db, "poste-accueil", false).is_none());
    EXPECT_EQ(unconfigured_computer_names(db), QStringList());
}

// Usage::visitor is stored as 1, and the row is marked configured. The stored MAC then names this
// machine's adapter.
TEST_F(WorkstationRecordsTest, SavingBindsTheNamedRowAndWritesTheMacFileFirst) {
    EXPECT_EQ(save_computer_setup(db, "poste l'atelier", Usage::visitor, "00-1A-2B-3C-4D-5E", "192.168.1.21",
                                  "poste-01"),
              SetupResult::bound);
    EXPECT_EQ(
        sql.value("SELECT CONCAT_WS('|', usage_computer, adresse_mac_computer, adresse_ip_computer, "
                  "nom_hote_computer, configurer_kiolan_computer) FROM tab_computer WHERE id_computer = 2")
            .toString(),
        "1|00-1A-2B-3C-4D-5E|192.168.1.21|poste-01|1");
    EXPECT_EQ(stored_mac(), std::pair(QString("00-1A-2B-3C-4D-5E"), false));
}

// A name that matches no row still gives bound. Computer 1 stays the only configured row and no
// MAC is written to any row.
TEST_F(WorkstationRecordsTest, SavingAnUnknownNameReportsSuccessAndMarksNothing) {
    EXPECT_EQ(save_computer_setup(db, "Choisissez le nom du poste ...", Usage::visitor, "00-1A-2B-3C-4D-5E",
                                  "192.168.1.21", "poste-01"),
              SetupResult::bound);
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_computer WHERE configurer_kiolan_computer = 1"), 1);
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_computer WHERE adresse_mac_computer <> ''"), 0);
}

// The MAC file is written even though the update fails, and computer 3 keeps the 0 it was seeded
// with.
TEST_F(WorkstationRecordsTest, SavingWithAFailedUpdateReportsItAfterWritingTheMacFile) {
    {
        const TableAway away(sql, "tab_computer");
        EXPECT_EQ(save_computer_setup(db, "poste-salle-6", Usage::staff, "00-1A-2B-3C-4D-5E", "192.168.1.21",
                                      "poste-01"),
                  SetupResult::update_failed);
    }
    EXPECT_EQ(sql.count("SELECT configurer_kiolan_computer FROM tab_computer WHERE id_computer = 3"), 0);
    EXPECT_EQ(stored_mac().first, "00-1A-2B-3C-4D-5E");
}

// The save tells refused settings apart from a failed update and gives settings_do_not_connect;
// the MAC file is still written.
TEST_F(WorkstationRecordsTest, SavingWithSettingsThatDoNotConnectSaysSoAfterWritingTheMacFile) {
    break_settings();
    EXPECT_EQ(save_computer_setup(db, "poste-salle-6", Usage::staff, "00-1A-2B-3C-4D-5E", "192.168.1.21",
                                  "poste-01"),
              SetupResult::settings_do_not_connect);
    EXPECT_EQ(sql.count("SELECT configurer_kiolan_computer FROM tab_computer WHERE id_computer = 3"), 0);
    EXPECT_EQ(stored_mac().first, "00-1A-2B-3C-4D-5E");
}

} // namespace
