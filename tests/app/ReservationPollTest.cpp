// Reservation rows and workshops picked up by the visitor login's poll, with
// the fake clock and the real database.
#include "client/sessions/ReservationPoll.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionTick.h"
#include "client/sessions/WorkshopWatch.h"
#include "client/update/UpdateCheck.h"
#include "client/workstation/TrayIcon.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/SilentHost.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>

namespace {

constexpr int visitor = 11;

class PickUpTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1);
        fake.clock.set(2026, 3, 2, 10, 5, 40);
    }

    void open_row(int id_user, int debut_resa) {
        sql.exec(
            QString(
                "INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
                "status_resa) VALUES (7, %1, '2026-03-02', %2, 90, 0)")
                .arg(id_user)
                .arg(debut_resa));
    }

    // A workshop today at that minute, on this workstation.
    void add_workshop(int heure_atelier, int cloturer = 0, int status = 1) {
        sql.exec(
            QString(
                "INSERT INTO tab_atelier (id_atelier, sujet_atelier, date_atelier, heure_atelier, "
                "duree_atelier, cloturer_atelier, status_atelier) VALUES (4, 'Atelier mail', '2026-03-02', "
                "%1, 90, %2, %3)")
                .arg(heure_atelier)
                .arg(cloturer)
                .arg(status));
        sql.exec("INSERT INTO rel_atelier_computer (id_atelier_rel, id_computer_rel) VALUES (4, 7)");
    }

    void poll() {
        part_of<ReservationPoll>(*kiosk).tick();
        settle();
    }
    void watch() {
        part_of<WorkshopWatch>(*kiosk).tick();
        settle();
    }
    bool on_login_screen() const { return visible_screens() == QStringList{"Identification"}; }
};

TEST_F(PickUpTest, PollRunsOnTheVisitorLoginOnly) {
    set_settings(false, false, true);
    run_start_up();
    EXPECT_TRUE(running_timers().contains("Timer2"));
    EXPECT_EQ(timer("Timer2")->interval(), 30000);
    sql.exec("UPDATE tab_computer SET usage_computer = 2");
    run_start_up();
    EXPECT_FALSE(running_timers().contains("Timer2"));
}

TEST_F(PickUpTest, RowOfNobodyIsNotPickedUpButKeepsTheWorkstationOccupied) {
    set_settings(false, false, true);
    open_row(0, 600);
    run_start_up();
    poll();
    EXPECT_TRUE(on_login_screen());
    log_in("cmartin", "secret");
    EXPECT_EQ(fake.messages.messages, QStringList{"Le poste est déjà occupé"});
}

// A staff account's row left open (the client ended during a staff session)
// is no visitor's session: found by the start-up's own poll or a later one,
// it is closed uncharged with no minutes, as an unused row is, and the
// workstation is free for the next login.
TEST_F(PickUpTest, AStaffRowLeftOpenIsClosedUnchargedNeverPickedUp) {
    add_user(12, "animateur", "staffpass", 3);
    add_user(13, "administrateur", "adminpass", 4);
    set_settings(false, false, true);
    open_row(12, 600);

    run_start_up();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{"12:0:2"});
    EXPECT_EQ(session_of(*kiosk).id_user(), 0u);
    EXPECT_TRUE(running_timers().contains("Timer2"));

    open_row(13, 602);
    poll();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList({"12:0:2", "13:0:2"}));
    EXPECT_EQ(session_of(*kiosk).id_user(), 0u);

    log_in("cmartin", "secret");
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(session_of(*kiosk).id_user(), static_cast<std::uint32_t>(visitor));
}

// A row starting at 10:00 picked up at 10:05:xx starts at 5 or 6 minutes.
struct ElapsedCase {
    const char *label;
    int second;
    int debut_resa;
    std::uint32_t elapsed;
};

void PrintTo(const ElapsedCase &c, std::ostream *os) {
    *os << c.label;
}

class PickedUpElapsedTest : public PickUpTest, public ::testing::WithParamInterface<ElapsedCase> {};

TEST_P(PickedUpElapsedTest, StartsTheCounterAtTheTimeSinceTheRowsStart) {
    const ElapsedCase c = GetParam();
    set_settings(false, false, true);
    open_row(visitor, c.debut_resa);
    fake.clock.set(2026, 3, 2, 10, 5, c.second);
    run_start_up();
    poll();
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(session_of(*kiosk).elapsed_seconds(), c.elapsed);
    EXPECT_FALSE(running_timers().contains("Timer2"));
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Compteur Temps");
    // No name of an earlier visitor on the strip.
    EXPECT_EQ(kiosk->window().findChild<QLabel *>("Label_nom_user")->text(), "");
}

INSTANTIATE_TEST_SUITE_P(Times, PickedUpElapsedTest,
                         ::testing::Values(ElapsedCase{"past the 30th second", 40, 600, 360},
                                           ElapsedCase{"before the 30th second", 20, 600, 300},
                                           ElapsedCase{"row starting later today", 20, 700, 0}),
                         CaseLabelName());

TEST_F(PickUpTest, CountUpEndsWhenTheTimeSinceTheRowsStartReachesTheCredit) {
    set_settings(false, false, true);
    give_daily_credit(visitor, 7);
    open_row(visitor, 600);
    run_start_up();
    poll(); // 360 s of the 420 already gone
    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    tick();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{"11:8:1"});
}

TEST_F(PickUpTest, CountDownCountsTheWholeCreditFromThePickUp) {
    set_settings(false, true, true);
    give_daily_credit(visitor, 1);
    open_row(visitor, 600);
    run_start_up();
    poll();
    tick();
    EXPECT_EQ(counter_text(), "1 min 0 s");
    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_TRUE(on_login_screen());
    // 360 s before the pick-up and 60 counted: charged 8 minutes, on the picked-up row.
    EXPECT_EQ(reservations(), QStringList{"11:8:1"});
}

TEST_F(PickUpTest, NothingIsPickedUpAfterARefusalForCreditOrRetour) {
    add_user(12, "sanscredit", "x", 1);
    give_daily_credit(12, 0);
    for (const bool survey : {false, true}) {
        set_settings(survey, false, true);
        run_start_up();
        if (survey) {
            log_in("cmartin", "secret");
            QTest::mouseClick(kiosk->window().findChild<QPushButton *>("Bouton_retour"), Qt::LeftButton);
        } else {
            log_in("sanscredit", "x");
            EXPECT_EQ(fake.messages.messages.last(), "Crédit temps épuisé");
        }
        EXPECT_FALSE(running_timers().contains("Timer2")) << (survey ? "Retour" : "no credit");
    }
}

TEST_F(PickUpTest, WorkshopIsPickedUpFromItsMinuteAndEndsWhenClosed) {
    set_settings(false, false, true);
    add_workshop(10 * 60 + 6);
    run_start_up();
    poll();
    EXPECT_TRUE(on_login_screen());

    fake.clock.set(2026, 3, 2, 10, 6, 0);
    poll();
    TrayIcon &tray = part_of<TrayIcon>(*kiosk);
    EXPECT_TRUE(tray.window_in_tray());
    EXPECT_EQ(tray.hint(), "Atelier en cours");
    // The icon leads nowhere: no menu, and a double click leaves the window in the tray.
    QSystemTrayIcon *icon = tray.findChild<QSystemTrayIcon *>("TrayIcon1");
    EXPECT_EQ(icon->contextMenu(), nullptr);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(tray.window_in_tray());
    EXPECT_TRUE(running_timers().contains("Timer5"));
    EXPECT_FALSE(running_timers().contains("Timer2"));
    EXPECT_FALSE(running_timers().contains("Timer_premier_plan_application"));

    sql.exec("UPDATE tab_atelier SET cloturer_atelier = 1");
    watch();
    EXPECT_TRUE(tray.window_in_tray());

    sql.exec("UPDATE tab_atelier SET status_atelier = 2");
    watch();
    EXPECT_FALSE(tray.window_in_tray());
    EXPECT_EQ(tray.hint(), "");
    EXPECT_TRUE(on_login_screen());
    EXPECT_FALSE(running_timers().contains("Timer5"));
    // The menu and the double click lead back again.
    EXPECT_NE(icon->contextMenu(), nullptr);
    tray.minimize();
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(tray.window_in_tray());
}

TEST_F(PickUpTest, TheEndOfAWorkshopStartsTheVisitorsDesktopAndPutsItsHomeBack) {
    fake.platform().settings.desktop_visitor_account = "kiosk-visiteur";
    fake.platform().settings.desktop_visitor_start_command = "start-visitor-desktop";
    fake.platform().settings.desktop_reset_visitor_home_command = "reset-visitor-home";
    set_settings(false, false, true);
    add_workshop(600);
    run_start_up();
    poll();
    EXPECT_EQ(fake.commands.commands, QStringList{"start-visitor-desktop"});

    sql.exec("UPDATE tab_atelier SET status_atelier = 2");
    watch();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(fake.commands.commands, QStringList({"start-visitor-desktop", "reset-visitor-home"}));
}

// "connexion" pressed while a poll that will find a workshop is running: the
// poll was asked first, so the workshop has the workstation and the login
// neither opens a row nor starts a session over it. Either both are asked
// before the worker runs either, or the poll has already claimed the
// workstation on the worker and its answer is not back when the login is asked.
struct RaceCase {
    const char *label;
    const char *login;
    bool poll_claimed_first;
};

class LoginRacingAWorkshopTest : public PickUpTest, public ::testing::WithParamInterface<RaceCase> {
protected:
    // Holds the worker until released, so that what is asked meanwhile waits.
    void hold_worker() {
        part_of<DatabaseWorker>(*kiosk).run(
            kiosk.get(), [this](Database &) { gate.acquire(); }, [](const auto &) {});
    }
    // Waits, without applying any answer, until the poll's work has claimed the workstation.
    bool wait_for_the_polls_claim() const {
        const QDeadlineTimer deadline(10000);
        while (!epoch_of(*kiosk).is_claimed() && !deadline.hasExpired())
            QThread::msleep(1);
        return epoch_of(*kiosk).is_claimed();
    }
    QSemaphore gate;
};

TEST_P(LoginRacingAWorkshopTest, OpensNoRowAndTheWorkshopGoesOn) {
    const RaceCase &c = GetParam();
    add_user(12, "animateur", "animateur", 3);
    set_settings(false, false, true);
    run_start_up();
    add_workshop(600);
    if (c.poll_claimed_first) {
        part_of<ReservationPoll>(*kiosk).tick();
        ASSERT_TRUE(wait_for_the_polls_claim());
    } else {
        hold_worker();
        part_of<ReservationPoll>(*kiosk).tick();
    }
    login_field()->setText(c.login);
    password_field()->setText(c.login == QString("cmartin") ? "secret" : "animateur");
    QTest::keyClick(password_field(), Qt::Key_Return);
    gate.release();
    settle();
    EXPECT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());
    EXPECT_EQ(part_of<TrayIcon>(*kiosk).hint(), "Atelier en cours");
    EXPECT_TRUE(running_timers().contains("Timer5"));
    EXPECT_FALSE(running_timers().contains("Timer1"));
    EXPECT_TRUE(reservations().isEmpty());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Logins, LoginRacingAWorkshopTest,
                         ::testing::Values(RaceCase{"staff_asked_together", "animateur", false},
                                           RaceCase{"visitor_asked_together", "cmartin", false},
                                           RaceCase{"staff_after_the_polls_claim", "animateur", true},
                                           RaceCase{"visitor_after_the_polls_claim", "cmartin", true}),
                         CaseLabelName());

TEST_F(PickUpTest, WorkshopWithoutANotificationAreaShowsASmallWindowWithoutMenu) {
    fake.screen.tray = false;
    set_settings(false, false, true);
    add_workshop(600);
    run_start_up();
    poll();
    EXPECT_EQ(visible_screens(), QStringList{"staff_screen"});
    EXPECT_EQ(kiosk->window().windowTitle(), "Atelier en cours");
    EXPECT_FALSE(kiosk->window().findChild<QPushButton *>("staff_screen_deconnexion")->isVisible());
}

TEST_F(PickUpTest, WorkshopGoesOnWhileTheDatabaseDoesNotAnswer) {
    fake.platform().settings.db_connect_timeout = 1;
    fake.platform().settings.db_read_timeout = 1;
    kiosk = std::make_unique<Kiosk>(fake.platform());
    part_of<UpdateCheck>(*kiosk).stop();
    set_settings(false, false, true);
    add_workshop(600);
    run_start_up();
    poll();
    ASSERT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());

    SilentHost silent("127.0.0.4", SilentHost::database_port());
    ASSERT_TRUE(silent.listening());
    write_db_config({sql.name(), "127.0.0.4", sql.user(), sql.password()});
    part_of<WorkshopWatch>(*kiosk).tick();
    // The window's thread goes on while the watch waits.
    bool handled = false;
    QTimer::singleShot(0, kiosk.get(), [&handled] { handled = true; });
    const QDeadlineTimer deadline(1000);
    while (!handled && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(handled);
    settle();
    EXPECT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());
    EXPECT_TRUE(running_timers().contains("Timer5"));

    folder.bind_test_database();
    sql.exec("UPDATE tab_atelier SET status_atelier = 0");
    watch();
    settle();
    EXPECT_TRUE(on_login_screen());
}

// A workstation restarted during a session with its clock 48 minutes ahead:
// the session picked up counts from the row's start by the database server's
// clock, which the web application shares, and is charged the minutes it ran,
// not the minutes its clock jumped. (The server saw only the real seconds of
// the test, the session before the restart its 69 fake seconds: the charge
// lies between the two.)
TEST_F(PickUpTest, ARestartWithTheClockAheadChargesTheTimeTheSessionRan) {
    set_settings(false, false, true);
    const QDateTime server_now = sql.value("SELECT NOW()").toDateTime();
    fake.clock.set(server_now);
    run_start_up();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    count_seconds(69);

    fake.clock.set(server_now.addSecs(48 * 60 + 69));
    remake_client();
    run_start_up();
    poll();
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_LE(session_of(*kiosk).elapsed_seconds(), 120u);
    count_seconds(30);
    log_out_at_strip(*kiosk);
    settle();
    const int charged = sql.count("SELECT duree_resa FROM tab_resa WHERE status_resa = 1");
    EXPECT_GE(charged, static_cast<int>(charged_minutes(30)));
    EXPECT_LE(charged, static_cast<int>(charged_minutes(69 + 30 + 60)));
}

} // namespace
