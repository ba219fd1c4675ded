// A session's end under partial database faults, on the real window and
// server: its row is closed before the next login comes back, or no login
// comes back, and a row whose close is kept is never taken up by the pick-up.
#include "client/sessions/SessionEnd.h"
#include "client/database/DatabaseWorker.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationPoll.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionTick.h"
#include "client/startup/DatabaseRetry.h"
#include "tests/support/ServerAdministrator.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QAbstractButton>
#include <QTest>

namespace {

constexpr int visitor = 11;

class SessionEndFaultTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        set_settings(false, false, true);
        // Every write counted as the server carries it out.
        sql.exec("CREATE TABLE IF NOT EXISTS resa_closes (id_resa INT, duree_resa INT, status_resa INT)");
        sql.exec("CREATE TRIGGER IF NOT EXISTS resa_closed AFTER UPDATE ON tab_resa FOR EACH ROW "
                 "INSERT INTO resa_closes VALUES (NEW.id_resa, NEW.duree_resa, NEW.status_resa)");
        sql.exec("DELETE FROM resa_closes");
    }
    void TearDown() override {
        SessionFixture::TearDown();
        sql.exec("DROP TRIGGER IF EXISTS resa_closed");
        sql.exec("DROP TABLE IF EXISTS resa_closes");
    }

    // A visitor session of that many seconds, its row polled on every one.
    void run_session(int seconds) {
        run_start_up();
        log_in("cmartin", "secret");
        ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
        for (int i = 0; i < seconds; ++i)
            tick();
    }
    void deconnexion() {
        log_out_at_strip(*kiosk);
        settle();
    }
    void poll() {
        part_of<ReservationPoll>(*kiosk).tick();
        settle();
    }
    void retry() {
        part_of<DatabaseRetry>(*kiosk).try_to_connect();
        settle();
    }
    bool on_login_screen() const { return visible_screens() == QStringList{"Identification"}; }
    QStringList closes() {
        return sql.value("SELECT GROUP_CONCAT(CONCAT(duree_resa, ':', status_resa)) FROM resa_closes")
            .toString()
            .split(',', Qt::SkipEmptyParts);
    }
};

// The kept connection is dropped between the last status poll and the close:
// the close is written on a new connection before the login comes back, and
// the pick-up finds nothing to take up.
TEST_F(SessionEndFaultTest, CloseAfterTheKeptConnectionWasDroppedIsWrittenBeforeTheLogin) {
    run_session(70);
    ServerAdministrator admin = ServerAdministrator::over_socket();
    for (const int id : admin.connections_of(sql.user(), sql.name()))
        admin.run(QString("KILL CONNECTION %1").arg(id));

    deconnexion();
    ASSERT_TRUE(on_login_screen()) << visible_screens().join(',').toStdString();
    EXPECT_EQ(reservations(), QStringList{"11:2:1"});
    EXPECT_TRUE(ChargeJournal().entries().empty());
    poll();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(session_of(*kiosk).id_user(), 0u);
    EXPECT_EQ(closes(), QStringList{"2:1"});
}

// A read lock on the reservations (as a backup's global read lock, or an
// ALTER of the table) stalls the writes while the reads pass: no
// login comes back while it holds (the row is still open), and once it is
// lifted the close is written exactly once; the statements given up on while
// it held were ended on the server, not carried out later.
TEST_F(SessionEndFaultTest, NoLoginWhileAReadLockHoldsTheCloseThenItIsWrittenOnce) {
    fake.platform().settings.db_read_timeout = 1;
    remake_client();
    run_session(130);
    ServerAdministrator admin = ServerAdministrator::over_socket();
    admin.lock_for_reads(sql.name(), "tab_resa");

    deconnexion();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_TRUE(running_timers().contains("Timer6"));
    retry();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(ChargeJournal().entries().size(), 1u);

    admin.unlock();
    EXPECT_EQ(reservations(), QStringList{"11:90:0"});
    retry();
    ASSERT_TRUE(on_login_screen()) << visible_screens().join(',').toStdString();
    EXPECT_EQ(reservations(), QStringList{"11:3:1"});
    EXPECT_TRUE(ChargeJournal().entries().empty());
    // Nothing given up on comes back afterwards.
    run_start_up();
    EXPECT_EQ(closes(), QStringList{"3:1"});
}

// An open row whose close is kept (not yet written) is the end of a session,
// not a reservation: the pick-up leaves it, and takes up another row.
TEST_F(SessionEndFaultTest, PickUpNeverTakesUpARowWhoseCloseIsKept) {
    fake.clock.set(2026, 3, 2, 10, 5, 40);
    run_start_up();
    sql.exec("INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
             "status_resa) "
             "VALUES (7, 11, '2026-03-02', 600, 90, 0)");
    const auto id_resa = static_cast<std::uint32_t>(sql.count("SELECT MAX(id_resa) FROM tab_resa"));
    ASSERT_TRUE(ChargeJournal().append({id_resa, 4, ReservationStatus::charged}));
    poll();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(session_of(*kiosk).id_resa(), 0u);

    ASSERT_TRUE(ChargeJournal().remove_first(1));
    poll();
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(session_of(*kiosk).id_resa(), id_resa);
}

} // namespace
