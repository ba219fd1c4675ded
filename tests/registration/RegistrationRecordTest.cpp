// The record statements on their own, against the real database: the text on
// the wire, the espace's id, an unreachable database, and clean_login.
#include "client/registration/RegistrationRecord.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "client/registration/RegistrationQueries.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Each test starts from empty tables holding one espace with id 2. The row's name and login
// contain a single quote, and its espace name matches that espace.
class RegistrationRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.bind_test_database();
        sql.clear_tables();
        sql.exec("INSERT INTO tab_config (id_espace, nom_espace) VALUES (2, 'Espace Jean Jaurès')");
        row.name = "O'NEIL";
        row.first_name = "Patrick";
        row.login = "po'neil";
        row.nom_espace = QString::fromUtf8("Espace Jean Jaurès");
    }

    // Records the registration; its messages are kept for the test to read.
    bool record() {
        // now is fixed, so nothing the record stores depends on the clock.
        const RecordResult result = record_registration(db, row, now);
        messages = result.messages;
        return result.stored;
    }

    QVariant stored(const char *column) {
        // Reads a column of the table with no WHERE clause. Each test records at most one
        // registration, so the value is that registration's.
        return sql.value(QString("SELECT `%1` FROM tab_inscription_user").arg(column));
    }

    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    Database db{test_database_settings()};
    RegistrationRow row;
    const QDateTime now{QDate(2026, 3, 5), QTime(9, 30)};
    QStringList messages;
};

TEST_F(RegistrationRecordTest, AQuoteIsEscapedOnTheWireAndStoredAsTyped) {
    ASSERT_TRUE(record());

    // sql_text() is the statement text sent to the server: there the quote is backslash-escaped,
    // while the value read back below is as typed.
    EXPECT_NE(db.sql_text().find("'O\\'NEIL'"), std::string::npos) << db.sql_text();
    EXPECT_NE(db.sql_text().find("'po\\'neil'"), std::string::npos);
    EXPECT_EQ(stored("nom_inscription_user").toString(), "O'NEIL");
    EXPECT_EQ(stored("login_inscription_user").toString(), "po'neil");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(" po'neil et ")) << messages[0].toStdString();
}

TEST_F(RegistrationRecordTest, TheLoginIsStoredAndAnnouncedWithoutSpaces) {
    row.login = "jean dupont ";
    ASSERT_TRUE(record());
    // Both the inner and the trailing spaces go: "jean dupont " becomes "jeandupont", in the
    // column and in the message. messages.value(0) gives an empty string when there is no message,
    // so the check fails rather than crashes.
    EXPECT_EQ(stored("login_inscription_user").toString(), "jeandupont");
    EXPECT_TRUE(messages.value(0).contains(" jeandupont et "));
}

TEST_F(RegistrationRecordTest, AnEspaceNotFoundGivesZero) {
    row.nom_espace = "Ailleurs";
    ASSERT_TRUE(record());
    // An espace name absent from tab_config still lets the registration be recorded, with 0 as its
    // espace id.
    EXPECT_EQ(stored("id_lastvisitespace_inscuser").toInt(), 0);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(RegistrationRecordTest, TheEspaceFoundGivesItsId) {
    ASSERT_TRUE(record());
    EXPECT_EQ(stored("id_lastvisitespace_inscuser").toInt(), 2);
}

TEST_F(RegistrationRecordTest, AnUnreachableDatabaseStoresNothingAndSaysOnlyWhyTheEspaceWasNotRead) {
    write_db_config({sql.name(), "127.0.0.2", sql.user(), sql.password()});
    EXPECT_FALSE(record());
    // The espace's look-up tells its failure; the insert that cannot connect says nothing.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_inscription_user"), 0);
}

TEST_F(RegistrationRecordTest, LinksThePlanToTheNewRegistration) {
    row.id_forfait = 8;
    ASSERT_TRUE(record());
    // CONCAT joins both ids, so one comparison checks the plan id and that the link points at the
    // new registration.
    EXPECT_EQ(
        sql.value("SELECT CONCAT(id_forfait, ':', id_inscription_user) FROM rel_inscription_forfait_user")
            .toString(),
        QString("8:%1").arg(stored("id_inscription_user").toInt()));
}

TEST_F(RegistrationRecordTest, ReadsTheCitiesInTheTablesOrderFromOneStatement) {
    // The ids are inserted out of order (3, 1, 2, 9). The expected names follow the ids 1, 2, 3,
    // 9, and the statement below has no ORDER BY.
    sql.exec("INSERT INTO tab_city (id_city, nom_city) VALUES (3, 'Bruz'), (1, 'Rennes'), (2, 'Autres'), "
             "(9, 'Cesson-Sévigné')");
    EXPECT_EQ(read_city_names(db),
              (QStringList{"Rennes", "Autres", "Bruz", QString::fromUtf8("Cesson-Sévigné")}));
    // Exactly one statement is sent, with backquoted names.
    EXPECT_EQ(db.sql_text(), "SELECT `nom_city` FROM `tab_city`");
}

struct CleanLoginCase {
    const char *label;
    const char *login;
    const char *cleaned;
};

// Makes gtest print a case by its label instead of its raw bytes.
void PrintTo(const CleanLoginCase &c, std::ostream *os) {
    *os << c.label;
}

class CleanLoginTest : public ::testing::TestWithParam<CleanLoginCase> {};

TEST_P(CleanLoginTest, RemovesEverySpaceOnly) {
    EXPECT_EQ(clean_login(QString::fromUtf8(GetParam().login)), QString::fromUtf8(GetParam().cleaned));
}

// The last case keeps a quote, a backslash, an accented letter, a dash and a tab: only the space
// character is removed, and the tab, though white space, stays.
INSTANTIATE_TEST_SUITE_P(Logins, CleanLoginTest,
                         ::testing::Values(CleanLoginCase{"spaces only", "   ", ""},
                                           CleanLoginCase{"inner spaces", "anne le gall", "annelegall"},
                                           CleanLoginCase{"other characters kept", "o'n\\é-x\t",
                                                          "o'n\\é-x\t"}),
                         CaseLabelName());

} // namespace
