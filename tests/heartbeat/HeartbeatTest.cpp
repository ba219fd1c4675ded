#include "client/database/DateTexts.h"
#include "client/shell/Tlogiciel.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct HeartbeatCase {
    QDateTime now;
    const char *date;
    unsigned seconds;
};

class HeartbeatTest : public ::testing::TestWithParam<HeartbeatCase> {
protected:
    void SetUp() override {
        folder.bind_test_database(fake.platform());
        sql.clear_tables();
        sql.exec(
            "INSERT INTO tab_computer (id_computer, nom_computer, date_lastetat_computer, lastetat_computer) "
            "VALUES (7, 'poste-07', '2001-01-01', 1234), (8, 'poste-08', '2001-01-01', 1234)");
        window = std::make_unique<Tlogiciel>(fake.platform());
        window->Timer7->stop();
        window->state.id_computer = 7;
    }

    QString heartbeat_of(int id_computer) {
        return sql
            .value(QString("SELECT CONCAT(date_lastetat_computer, ' ', lastetat_computer) FROM tab_computer "
                           "WHERE id_computer = %1")
                       .arg(id_computer))
            .toString();
    }

    FakePlatform fake;
    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    std::unique_ptr<Tlogiciel> window;
};

TEST_P(HeartbeatTest, WritesTheLocalDateAndTheSecondsSinceMidnightIntoItsOwnRow) {
    const HeartbeatCase c = GetParam();
    fake.clock.set(c.now);
    window->Timer3Timer();
    EXPECT_EQ(heartbeat_of(7), QString("%1 %2").arg(c.date).arg(c.seconds));
    EXPECT_EQ(heartbeat_of(8), "2001-01-01 1234");
    // The date travels padded, as the web application reads it.
    EXPECT_NE(window->state.acces_bdd.sql_text().find(std::string("'") + c.date + "'"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, HeartbeatTest,
    ::testing::Values(HeartbeatCase{QDateTime(QDate(2009, 3, 7), QTime(13, 5, 9)), "2009-03-07", 47109},
                      HeartbeatCase{QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)), "2026-01-02", 0},
                      HeartbeatCase{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "2026-12-31", 86399}));

TEST(HeartbeatWithoutDatabaseTest, FailsSilently) {
    FakePlatform fake;
    WorkingFolder folder; // no configuration file: no connection
    Tlogiciel window(fake.platform());
    window.Timer7->stop();
    window.Timer3Timer();
    EXPECT_TRUE(fake.messages.errors.isEmpty());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
}

TEST(DateTextsTest, PadsMonthAndDayAndGivesTheYearInFull) {
    EXPECT_EQ(date_text(QDate(2009, 3, 7)), "2009-03-07");
    EXPECT_EQ(date_text(QDate(2010, 11, 30)), "2010-11-30");
    EXPECT_EQ(seconds_since_midnight(QTime(13, 5, 9)), 47109u);
}

} // namespace
