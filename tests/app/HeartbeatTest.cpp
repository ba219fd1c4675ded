/*
 * Tests the heartbeat that a visitor workstation writes into its own row of the computer table.
 * The fixture binds computer 7, adds computer 8, runs start-up, then resets every row to a fixed
 * date and count, so any change comes from the heartbeat alone. Parameterised cases set the fake
 * clock and check the stored date and seconds since midnight, and that the statement carries a
 * padded date. Further tests check that only one beat is in flight at a time, and that a beat
 * failing for lack of a database stays silent while the next one still goes out.
 */
#include "client/workstation/Heartbeat.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/DatabaseWorker.h"
#include "client/database/DateTexts.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QFile>

namespace {

// A visitor workstation (computer 7) at its login screen, beside computer 8.
class HeartbeatFixture : public KioskFixture {
protected:
    void SetUp() override {
        KioskFixture::SetUp();
        bind_workstation(1);
        sql.exec("INSERT INTO tab_computer (id_computer, nom_computer, date_lastetat_computer, "
                 "lastetat_computer) VALUES (8, 'poste-08', '2001-01-01', 1234)");
        run_start_up();
        // Start-up may already have written a beat for computer 7; resetting after it gives every
        // test the same baseline.
        sql.exec("UPDATE tab_computer SET date_lastetat_computer = '2001-01-01', lastetat_computer = 1234");
    }

    // CONCAT joins the two columns with a space, e.g. "2001-01-01 1234", so one string comparison
    // checks both.
    QString heartbeat_of(int id_computer) {
        return sql
            .value(QString("SELECT CONCAT(date_lastetat_computer, ' ', lastetat_computer) FROM tab_computer "
                           "WHERE id_computer = %1")
                       .arg(id_computer))
            .toString();
    }

    // The statement the worker's database access ran last.
    QString last_statement() {
        QString text;
        // Queues a job on the worker that reads the text of the statement last run; settle lets
        // the job and its callback finish before the text is returned.
        part_of<DatabaseWorker>(*kiosk).run(
            kiosk.get(), [](Database &db) { return QString::fromStdString(db.sql_text()); },
            [&text](const Outcome<QString> &statement) { text = statement.value(); });
        settle();
        return text;
    }
};

struct HeartbeatCase {
    const char *label;
    QDateTime now;
    const char *date;
    // Expected seconds since midnight, e.g. 13:05:09 gives 13×3600 + 5×60 + 9 = 47109.
    unsigned seconds;
};

void PrintTo(const HeartbeatCase &c, std::ostream *os) {
    *os << c.label;
}

class HeartbeatTest : public HeartbeatFixture, public ::testing::WithParamInterface<HeartbeatCase> {};

TEST_P(HeartbeatTest, WritesTheLocalDateAndTheSecondsSinceMidnightIntoItsOwnRow) {
    const HeartbeatCase c = GetParam();
    // The beat timer fires every 5000 ms, and the heartbeat must already be running after
    // start-up.
    ASSERT_EQ(timer("Timer3")->interval(), 5000);
    ASSERT_TRUE(part_of<Heartbeat>(*kiosk).is_running());
    fake.clock.set(c.now);
    part_of<Heartbeat>(*kiosk).tick();
    settle();
    EXPECT_EQ(heartbeat_of(7), QString("%1 %2").arg(c.date).arg(c.seconds));
    // Computer 8 keeps its baseline, which shows that the update is limited to the workstation's
    // own row.
    EXPECT_EQ(heartbeat_of(8), "2001-01-01 1234");
    // The date travels padded, as the web application reads it.
    EXPECT_TRUE(last_statement().contains(QString("'%1'").arg(c.date)));
}

INSTANTIATE_TEST_SUITE_P(
    Clock, HeartbeatTest,
    ::testing::Values(
        HeartbeatCase{"afternoon", QDateTime(QDate(2009, 3, 7), QTime(13, 5, 9)), "2009-03-07", 47109},
        HeartbeatCase{"midnight", QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)), "2026-01-02", 0},
        HeartbeatCase{"last second", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "2026-12-31", 86399}),
    CaseLabelName());

using HeartbeatQueueTest = HeartbeatFixture;

TEST_F(HeartbeatQueueTest, NoHeartbeatIsQueuedWhileTheLastStillWaits) {
    fake.clock.set(2026, 3, 2, 10, 0, 0);
    // The first send stays pending until the worker has run it, which the assert confirms before
    // the second send.
    part_of<Heartbeat>(*kiosk).send();
    ASSERT_TRUE(part_of<Heartbeat>(*kiosk).pending());
    fake.clock.advance_seconds(5);
    part_of<Heartbeat>(*kiosk).send();
    // Only one job is queued, so the send made five seconds later was dropped rather than queued
    // behind the first.
    EXPECT_EQ(part_of<DatabaseWorker>(*kiosk).pending(), 1);
    settle();
    EXPECT_FALSE(part_of<Heartbeat>(*kiosk).pending());
    // 10:00:00 is 36000 seconds; seeing 36000 and not 36005 confirms that the second send never
    // ran.
    EXPECT_EQ(heartbeat_of(7), "2026-03-02 36000");

    // The next beat goes out once the last has come back.
    part_of<Heartbeat>(*kiosk).send();
    settle();
    EXPECT_EQ(heartbeat_of(7), "2026-03-02 36005");
}

// A heartbeat that cannot reach the database.
enum class Outage { no_configuration, closed_port };

struct OutageCase {
    const char *label;
    Outage outage;
};

void PrintTo(const OutageCase &c, std::ostream *os) {
    *os << c.label;
}

class HeartbeatWithoutDatabaseTest : public HeartbeatFixture,
                                     public ::testing::WithParamInterface<OutageCase> {};

TEST_P(HeartbeatWithoutDatabaseTest, FailsSilentlyAndTheNextOneGoesOut) {
    // The two outages fail at different points: one has no database settings file, the other has
    // settings that point at a port nothing listens on.
    if (GetParam().outage == Outage::no_configuration)
        QFile::remove(folder.file(config_files::db_file_name));
    else
        point_at_closed_port();
    part_of<Heartbeat>(*kiosk).tick();
    settle();
    // A failed beat must clear its pending flag, or every later beat would be refused as still
    // waiting.
    EXPECT_FALSE(part_of<Heartbeat>(*kiosk).pending());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_EQ(heartbeat_of(7), "2001-01-01 1234");
    EXPECT_TRUE(part_of<Heartbeat>(*kiosk).is_running());

    // Restores a reachable database; the next tick must then write without the heartbeat being
    // restarted.
    folder.bind_test_database();
    part_of<Heartbeat>(*kiosk).tick();
    settle();
    EXPECT_NE(heartbeat_of(7), "2001-01-01 1234");
}

INSTANTIATE_TEST_SUITE_P(Outages, HeartbeatWithoutDatabaseTest,
                         ::testing::Values(OutageCase{"no configuration file", Outage::no_configuration},
                                           OutageCase{"server unreachable", Outage::closed_port}),
                         CaseLabelName());

TEST(DateTextsTest, PadsMonthAndDayAndGivesTheYearInFull) {
    // Month and day are padded to two digits and the year is given in four, e.g. 7 March 2009
    // becomes "2009-03-07".
    EXPECT_EQ(date_text(QDate(2009, 3, 7)), "2009-03-07");
    EXPECT_EQ(date_text(QDate(2010, 11, 30)), "2010-11-30");
    EXPECT_EQ(seconds_since_midnight(QTime(13, 5, 9)), 47109u);
}

} // namespace
