#include "client/setup/WorkstationRecords.h"
#include "client/database/ConfigFiles.h"
#include "client/database/Database.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

namespace {

class WorkstationRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.bind_test_database();
        sql.clear_tables();
        // Espace 3 "Médiathèque d'Aval" holds room 5; room 6 points at no espace.
        sql.exec("INSERT INTO tab_config (id_espace, nom_espace) VALUES (3, 'Médiathèque d''Aval')");
        sql.exec("INSERT INTO tab_salle (id_salle, id_espace) VALUES (5, 3), (6, 42)");
        sql.exec(
            "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
            "configurer_kiolan_computer) VALUES "
            "(1, 'poste-accueil', 5, 2, 1), (2, 'poste l''atelier', 5, 0, 0), (3, 'poste-salle-6', 6, 0, 0), "
            "(4, 'poste-sans-salle', 77, 1, 0)");
    }

    // Settings that reach the server but are refused: every statement fails.
    void break_settings() {
        ASSERT_TRUE(write_db_config({sql.name(), sql.host(), sql.user(), "not-the-password"}));
    }
    // The stored MAC text, and whether it names none of the adapters.
    std::pair<QString, bool> stored_mac() const {
        QString mac;
        bool setup_required = true;
        read_mac_config(fake.network, mac, setup_required);
        return {mac, setup_required};
    }

    FakePlatform fake;
    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    Database db{test_database_settings()};
};

TEST_F(WorkstationRecordsTest, UsageOfAKnownRowAndOfAMissingRow) {
    std::uint32_t usage = 9, status = 9;
    read_computer_usage(db, 1, usage, status);
    EXPECT_EQ(usage, 2u);
    EXPECT_EQ(status, 1u);
    read_computer_usage(db, 99, usage, status);
    EXPECT_EQ(usage, 0u);
    EXPECT_EQ(status, 0u);
}

TEST_F(WorkstationRecordsTest, NameOfAKnownRowAndOfAMissingRow) {
    QString name = "avant";
    std::uint32_t status = 7;
    read_computer_name(db, 2, name, status);
    EXPECT_EQ(name, "poste l'atelier");
    EXPECT_EQ(status, 0u);
    read_computer_name(db, 99, name, status);
    EXPECT_EQ(name, "poste l'atelier");
    EXPECT_EQ(status, 1u);
}

TEST_F(WorkstationRecordsTest, UnconfiguredComputersAreCountedAndListedUpToTheLast) {
    ASSERT_EQ(count_unconfigured_computers(db), 3);
    QStringList names;
    for (int index = 0; index < 3; ++index)
        names << unconfigured_computer_name(db, index);
    names.sort();
    EXPECT_EQ(names, QStringList({"poste l'atelier", "poste-salle-6", "poste-sans-salle"}));
    EXPECT_EQ(unconfigured_computer_name(db, 3), "");
    EXPECT_EQ(unconfigured_computer_name(db, -1), "");
}

TEST_F(WorkstationRecordsTest, TheNameListHoldsTheNamesOfTheRoutinesInTheirOrder) {
    QStringList one_by_one;
    const int count = count_unconfigured_computers(db);
    for (int index = 0; index < count; ++index)
        one_by_one << unconfigured_computer_name(db, index);
    EXPECT_EQ(unconfigured_computer_names(db), one_by_one);
    EXPECT_EQ(one_by_one.size(), 3);
}

struct EspaceCase {
    const char *computer;
    std::uint32_t status;
    const char *nom_espace;
};

class ReadComputerEspaceTest : public WorkstationRecordsTest,
                               public ::testing::WithParamInterface<EspaceCase> {};

TEST_P(ReadComputerEspaceTest, FollowsComputerRoomAndEspace) {
    const EspaceCase c = GetParam();
    QString nom_espace = "précédent";
    std::uint32_t status = 0;
    read_computer_espace(db, c.computer, nom_espace, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(nom_espace, QString(c.nom_espace));
}

INSTANTIATE_TEST_SUITE_P(Chain, ReadComputerEspaceTest,
                         ::testing::Values(EspaceCase{"poste-accueil", 0, "Médiathèque d'Aval"},
                                           EspaceCase{"poste l'atelier", 0,
                                                      "Médiathèque d'Aval"}, // a quote in the name
                                           EspaceCase{"poste-sans-salle", 1, "précédent"}, // room has no row
                                           EspaceCase{"poste-salle-6", 1, "précédent"}, // espace has no row
                                           EspaceCase{"poste-inconnu", 1, "précédent"}));

TEST_F(WorkstationRecordsTest, AnEspaceStepFoundAfterACallerFlagOfOneSetsItBackToZero) {
    QString nom_espace;
    std::uint32_t status = 1;
    read_computer_espace(db, "poste-accueil", nom_espace, status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(nom_espace, "Médiathèque d'Aval");
}

TEST_F(WorkstationRecordsTest, FailedStatementsLeaveFlagsAndOutputsAsTheCallerSetThem) {
    break_settings();
    std::uint32_t usage = 5, usage_status = 1;
    read_computer_usage(db, 99, usage, usage_status);
    EXPECT_EQ(usage, 5u);
    EXPECT_EQ(usage_status, 1u);

    QString name = "nom", espace = "espace";
    std::uint32_t name_status = 0, espace_status = 0;
    read_computer_name(db, 99, name, name_status);
    read_computer_espace(db, "poste-inconnu", espace, espace_status);
    EXPECT_EQ(name, "nom");
    EXPECT_EQ(name_status, 0u);
    EXPECT_EQ(espace, "espace");
    EXPECT_EQ(espace_status, 0u);

    EXPECT_EQ(count_unconfigured_computers(db), 0);
    EXPECT_EQ(unconfigured_computer_name(db, 0), "");
    EXPECT_EQ(unconfigured_computer_names(db), QStringList());
}

TEST_F(WorkstationRecordsTest, SavingBindsTheNamedRowAndWritesTheMacFileFirst) {
    EXPECT_EQ(save_computer_setup(db, "poste l'atelier", 1, "00-1A-2B-3C-4D-5E", "192.168.1.21", "poste-01"),
              1);
    EXPECT_EQ(
        sql.value("SELECT CONCAT_WS('|', usage_computer, adresse_mac_computer, adresse_ip_computer, "
                  "nom_hote_computer, configurer_kiolan_computer) FROM tab_computer WHERE id_computer = 2")
            .toString(),
        "1|00-1A-2B-3C-4D-5E|192.168.1.21|poste-01|1");
    EXPECT_EQ(stored_mac(), std::pair(QString("00-1A-2B-3C-4D-5E"), false));
}

TEST_F(WorkstationRecordsTest, SavingAnUnknownNameReportsSuccessAndMarksNothing) {
    EXPECT_EQ(save_computer_setup(db, "Choisissez le nom du poste ...", 1, "00-1A-2B-3C-4D-5E",
                                  "192.168.1.21", "poste-01"),
              1);
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_computer WHERE configurer_kiolan_computer = 1"), 1);
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_computer WHERE adresse_mac_computer <> ''"), 0);
}

TEST_F(WorkstationRecordsTest, SavingWithSettingsThatDoNotConnectReportsTwoAfterWritingTheMacFile) {
    break_settings();
    EXPECT_EQ(save_computer_setup(db, "poste-salle-6", 2, "00-1A-2B-3C-4D-5E", "192.168.1.21", "poste-01"),
              2);
    EXPECT_EQ(sql.count("SELECT configurer_kiolan_computer FROM tab_computer WHERE id_computer = 3"), 0);
    EXPECT_EQ(stored_mac().first, "00-1A-2B-3C-4D-5E");
}

} // namespace
