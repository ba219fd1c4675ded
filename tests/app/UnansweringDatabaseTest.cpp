// The window keeps answering while the database does not: a host that accepts
// connections and never answers, and a row held by another connection's lock.
#include "client/configuration/ConfigFiles.h"
#include "client/database/DatabaseWorker.h"
#include "client/database/DateTexts.h"
#include "client/startup/StartUp.h"
#include "client/workstation/Heartbeat.h"
#include "tests/support/SilentHost.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

class UnansweringDatabaseTest : public KioskFixture {
protected:
    // A client whose database work gives up after 2 seconds.
    void SetUp() override {
        fake.platform().settings.db_connect_timeout = 2;
        fake.platform().settings.db_read_timeout = 2;
        KioskFixture::SetUp();
        add_settings(1);
        bind_workstation(1);
        run_start_up();
        ASSERT_EQ(visible_screens(), QStringList{"Identification"});
    }

    // Whether an event posted now is handled within a second, while the
    // heartbeat is still waiting for the database.
    bool event_handled_while_heartbeat_waits() {
        bool handled = false;
        QTimer::singleShot(0, kiosk.get(), [&handled] { handled = true; });
        const QDeadlineTimer deadline(1000);
        while (!handled && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return handled && part_of<Heartbeat>(*kiosk).pending();
    }

    std::uint32_t heartbeat_written() {
        return sql.value("SELECT lastetat_computer FROM tab_computer WHERE id_computer = 7").toUInt();
    }

    void expect_heartbeat_written_again() {
        settle();
        fake.clock.set(2026, 3, 2, 13, 5, 9);
        part_of<Heartbeat>(*kiosk).send();
        settle();
        EXPECT_EQ(heartbeat_written(), 13u * 3600 + 5 * 60 + 9);
    }
};

TEST_F(UnansweringDatabaseTest, HostThatNeverAnswersLeavesTheWindowResponsive) {
    // The private server listens on 127.0.0.1 only: the same port elsewhere on
    // the loopback range is the silent host's.
    SilentHost silent("127.0.0.5", SilentHost::database_port());
    ASSERT_TRUE(silent.listening());
    write_db_config({sql.name(), "127.0.0.5", sql.user(), sql.password()});

    part_of<Heartbeat>(*kiosk).send();
    EXPECT_TRUE(part_of<Heartbeat>(*kiosk).pending());
    EXPECT_TRUE(event_handled_while_heartbeat_waits());
    // Ticks meanwhile queue nothing behind the waiting one.
    part_of<Heartbeat>(*kiosk).tick();
    part_of<Heartbeat>(*kiosk).tick();
    EXPECT_EQ(part_of<DatabaseWorker>(*kiosk).pending(), 1);

    folder.bind_test_database();
    expect_heartbeat_written_again();
}

TEST_F(UnansweringDatabaseTest, RowLockedByAnotherConnectionLeavesTheWindowResponsive) {
    sql.exec("START TRANSACTION");
    sql.exec("UPDATE tab_computer SET lastetat_computer = 1 WHERE id_computer = 7");

    part_of<Heartbeat>(*kiosk).send();
    EXPECT_TRUE(event_handled_while_heartbeat_waits());

    sql.exec("ROLLBACK");
    expect_heartbeat_written_again();
}

} // namespace
