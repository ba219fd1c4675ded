// The start-up's own statements against the real database: what each gives
// back for a row, no row, a refused statement and an unreachable server.
#include "client/startup/StartUpQueries.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

namespace {

// The address of row 12, which is configured (configurer 1). Row 13's address belongs to a row
// with configurer 0.
constexpr const char *bound_mac = "00-1A-2B-3C-4D-5E";

class StartUpQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.bind_test_database();
        sql.clear_tables();
        sql.exec("INSERT INTO tab_computer (id_computer, nom_computer, usage_computer, adresse_mac_computer, "
                 "configurer_kiolan_computer) VALUES (12, 'poste-12', 2, '00-1A-2B-3C-4D-5E', 1), "
                 "(13, 'poste-13', 1, '3C-97-0E-12-AB-CD', 0)");
    }

    // Settings of a server that does not answer.
    void unreachable() {
        // The write is asserted first, so a later failure comes from the server not answering, not
        // from settings that were never stored.
        ASSERT_TRUE(write_db_config({sql.name(), "127.0.0.2", sql.user(), sql.password()}));
    }
    // Statements on tab_computer refused by a server that answers.
    void table_away() { sql.exec("RENAME TABLE tab_computer TO tab_computer_away"); }
    // IF EXISTS lets tests that never moved the table end cleanly, and the next test finds
    // tab_computer under its own name.
    void TearDown() override { sql.exec("RENAME TABLE IF EXISTS tab_computer_away TO tab_computer"); }

    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    Database db{test_database_settings()};
};

TEST_F(StartUpQueriesTest, FindsTheBoundRowByItsMacAndNoneWithoutOne) {
    const LookUp<BoundComputer> bound = find_workstation(db, bound_mac);
    ASSERT_TRUE(bound.is_found());
    EXPECT_EQ(bound.value().id_computer, 12u);
    EXPECT_EQ(bound.value().configurer_kiolan_computer, 1u);
    // A row that is not bound is not found.
    EXPECT_TRUE(find_workstation(db, "3C-97-0E-12-AB-CD").is_none());
}

// The first failure comes from a server that answers but refuses a statement on a missing table,
// so its reason names that table. The second comes from no server answering at all, where only a
// non-empty reason is required.
TEST_F(StartUpQueriesTest, ARefusedStatementAndAnUnreachableServerBothFailWithTheirReason) {
    table_away();
    const LookUp<BoundComputer> refused = find_workstation(db, bound_mac);
    EXPECT_TRUE(refused.is_failed());
    EXPECT_TRUE(refused.failure().contains("tab_computer")) << refused.failure().toStdString();
    unreachable();
    const LookUp<BoundComputer> unanswered = find_workstation(db, bound_mac);
    EXPECT_TRUE(unanswered.is_failed());
    EXPECT_FALSE(unanswered.failure().isEmpty());
}

TEST_F(StartUpQueriesTest, TheEspaceSettingsAreThoseOfTheLastRow) {
    // An empty tab_config_logiciel gives "none", not a failure.
    EXPECT_TRUE(read_logiciel_config(db).is_none());
    sql.exec("INSERT INTO tab_config_logiciel (id_config_logiciel, config_menu_logiciel, "
             "page_inscription_logiciel, page_renseignement_logiciel, bloquage_touche_logiciel, "
             "affichage_temps_logiciel, deconnexion_auto_logiciel) VALUES (1, 1, 1, 1, 1, 1, 1), "
             "(2, 1, 0, 2, 5, 0, 1)");
    // Two rows exist, and the checked values are those of row 2 (inscription 0, renseignement 2,
    // touche 5, temps 0), so the last row is the one read.
    const LookUp<SpaceSettings> read = read_logiciel_config(db);
    ASSERT_TRUE(read.is_found());
    const SpaceSettings &s = read.value();
    EXPECT_TRUE(s.config_menu_logiciel);
    EXPECT_FALSE(s.page_inscription_logiciel);
    EXPECT_FALSE(s.page_renseignement_logiciel); // on only when it holds 1
    EXPECT_EQ(s.bloquage_touche_logiciel, 5u);
    EXPECT_FALSE(s.affichage_temps_logiciel);
    EXPECT_TRUE(s.deconnexion_auto_logiciel);
    unreachable();
    // The same read against an unreachable server fails instead of returning none.
    EXPECT_TRUE(read_logiciel_config(db).is_failed());
}

} // namespace
