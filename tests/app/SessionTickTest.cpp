// Visitor and staff sessions from the login to their end, on the real window
// and database: the survey, the counter, the automatic end, the charge, the
// row closed elsewhere, the hand-over to staff, and the charges kept while the
// database is out of reach.
#include "client/sessions/SessionTick.h"
#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/plans/TimeCredit.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/EndChord.h"
#include "client/sessions/SessionEnd.h"
#include "client/sessions/SessionKeeper.h"
#include "client/sessions/SessionQueries.h"
#include "client/startup/DatabaseRetry.h"
#include "client/startup/StartUp.h"
#include "client/workstation/ScreenLock.h"
#include "client/workstation/TrayIcon.h"
#include "client/workstation/WorkstationState.h"
#include "platform/LocalSettings.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int visitor = 11;
constexpr int staff = 12;

class SessionFlowTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        add_user(staff, "animateur", "staffpass", 3, "Durand", "Paul");
        fake.platform().settings.desktop_shell_processes = {"xfce4-panel"};
        fake.platform().settings.desktop_shell_start_command = "xfce4-panel &";
    }

    void start_visitor_session(int credit_minutes, bool count_down, bool automatic_end) {
        set_settings(false, count_down, automatic_end);
        if (credit_minutes >= 0)
            give_daily_credit(visitor, credit_minutes);
        run_start_up();
        log_in("cmartin", "secret");
        ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    }

    bool on_login_screen() const { return visible_screens() == QStringList{"Identification"}; }

    QCheckBox *box(const char *name) const { return kiosk->window().findChild<QCheckBox *>(name); }
    void click(const char *name) const {
        QTest::mouseClick(kiosk->window().findChild<QAbstractButton *>(name), Qt::LeftButton);
    }
};

TEST_F(SessionFlowTest, SurveyRecordsTheTickedPurposesAndOpensTheCounterStrip) {
    set_settings(true, false, true);
    for (const char *purpose :
         {"Bureautique", "Emploi", "CV, Lettre de motivation", "Internet", "E-commerce"})
        sql.exec(QString("INSERT INTO tab_utilisation (nom_utilisation) VALUES ('%1')").arg(purpose));
    run_start_up();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Renseignement"});
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_resa"), 0);

    box("CheckBox_Emploi")->click();
    box("CheckBox3")->click();
    box("CheckBox_Emploi")->click(); // the group hides; its ticked box is still recorded
    box("CheckBox_Internet")->click();
    box("CheckBox11")->click();
    click("Bouton_valider");
    // Waiting for the database: a second press sends nothing.
    EXPECT_FALSE(kiosk->window().findChild<QPushButton *>("Bouton_valider")->isEnabled());
    click("Bouton_valider");
    settle();

    EXPECT_EQ(reservations(), QStringList{"11:90:0"});
    EXPECT_EQ(sql.value("SELECT GROUP_CONCAT(u.nom_utilisation ORDER BY r.id_utilisation_user SEPARATOR '|') "
                        "FROM rel_utilisation_user r JOIN tab_utilisation u USING (id_utilisation)")
                  .toString(),
              "CV, Lettre de motivation|Internet|E-commerce");
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(kiosk->window().window_mode(), WindowMode::counter_strip);
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Compteur Temps");
    EXPECT_EQ(counter_text(), "0 s");
    EXPECT_EQ(kiosk->window().findChild<QLabel *>("Label_nom_user")->text(), "Martin Claire");
    EXPECT_EQ(fake.commands.commands, QStringList{"xfce4-panel &"});
    EXPECT_TRUE(running_timers().contains("Timer1"));
}

TEST_F(SessionFlowTest, RetourGoesBackToTheLoginWithoutASession) {
    set_settings(true, false, true, true);
    run_start_up();
    log_in("cmartin", "secret");
    click("Bouton_retour");
    settle();
    EXPECT_TRUE(on_login_screen());
    EXPECT_TRUE(kiosk->window().findChild<QPushButton *>("Identification_bouton_inscription")->isVisible());
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_resa"), 0);
}

// A one-minute credit with the automatic end: the texts of the first and the
// sixtieth ticks, and the end on the sixty-first.
struct OneMinuteCase {
    const char *label;
    bool count_down;
    const char *first;
    const char *sixtieth;
};

void PrintTo(const OneMinuteCase &c, std::ostream *os) {
    *os << c.label;
}

class OneMinuteCreditTest : public SessionFlowTest, public ::testing::WithParamInterface<OneMinuteCase> {};

TEST_P(OneMinuteCreditTest, EndsOnTheSixtyFirstTick) {
    const OneMinuteCase c = GetParam();
    start_visitor_session(1, c.count_down, true);
    tick();
    EXPECT_EQ(counter_text(), c.first);
    for (int i = 2; i <= 60; ++i)
        tick();
    EXPECT_EQ(counter_text(), c.sixtieth);
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});

    tick();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{"11:2:1"});
    EXPECT_FALSE(running_timers().contains("Timer1"));
}

INSTANTIATE_TEST_SUITE_P(Modes, OneMinuteCreditTest,
                         ::testing::Values(OneMinuteCase{"count-down", true, "1 min 0 s", "1 s"},
                                           OneMinuteCase{"count-up", false, "0 s", "59 s"}),
                         CaseLabelName());

TEST_F(SessionFlowTest, UnlimitedCreditCountsUpAndNeverEndsByItself) {
    start_visitor_session(-1, true, true);
    ASSERT_TRUE(session_of(*kiosk).unlimited_credit());
    for (int i = 0; i < 125; ++i)
        tick();
    EXPECT_EQ(counter_text(), "2 min 4 s");
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
}

TEST_F(SessionFlowTest, WithoutTheAutomaticEndTheCountDownStaysAtZero) {
    start_visitor_session(1, true, false);
    for (int i = 0; i < 65; ++i)
        tick();
    EXPECT_EQ(counter_text(), "0 s");
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
}

// The tick asks for the row's status before it counts: the seconds charged for a
// row closed elsewhere are those counted before the tick that found it closed,
// even when the answer comes after the tick has counted (59 s charge 1 minute,
// 60 s would charge 2).
class RowClosedElsewhereTest : public SessionFlowTest,
                               public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RowClosedElsewhereTest, EndsTheSessionWithTheSecondsCountedBeforeTheTickThatFoundIt) {
    const auto [seconds, charged_minutes] = GetParam();
    start_visitor_session(-1, false, true);
    for (int i = 0; i < seconds; ++i)
        tick();
    sql.exec("UPDATE tab_resa SET status_resa = 2, duree_resa = 5");
    tick();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{QString("11:%1:1").arg(charged_minutes)});
}

INSTANTIATE_TEST_SUITE_P(Seconds, RowClosedElsewhereTest,
                         ::testing::Values(std::pair{59, 1}, std::pair{60, 2}, std::pair{70, 2}));

TEST_F(SessionFlowTest, DeletedRowLeavesTheSessionRunning) {
    start_visitor_session(-1, false, true);
    sql.exec("DELETE FROM tab_resa");
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(counter_text(), "4 s");
}

TEST_F(SessionFlowTest, DeconnexionChargesTheSessionAndResetsTheState) {
    start_visitor_session(-1, false, true);
    count_seconds(3661);
    log_out_at_strip(*kiosk);
    settle();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{"11:62:1"});
    const Session &s = session_of(*kiosk);
    EXPECT_EQ(s.id_user(), 0u);
    EXPECT_EQ(s.id_resa(), 0u);
    EXPECT_EQ(s.elapsed_seconds(), 0u);
    EXPECT_EQ(s.duree_resa(), 90u);
    EXPECT_EQ(s.nom_user(), "Martin");
    EXPECT_EQ(s.prenom_user(), "Claire");
    EXPECT_TRUE(s.unlimited_credit());
    EXPECT_EQ(kiosk->window().window_mode(), WindowMode::visitor_login);
}

TEST_F(SessionFlowTest, TheLockHoldsWhileTheLoginIsUpOnly) {
    set_settings(false, false, true, true);
    run_start_up();
    QCoreApplication::processEvents();
    EXPECT_TRUE(part_of<ScreenLock>(*kiosk).locked());
    // The registration form is part of the locked login.
    click("Identification_bouton_inscription");
    settle();
    QCoreApplication::processEvents();
    ASSERT_EQ(visible_screens(), QStringList{"Inscription"});
    EXPECT_TRUE(part_of<ScreenLock>(*kiosk).locked());
    click("Bouton_retour_inscription");
    settle();
    log_in("cmartin", "secret");
    QCoreApplication::processEvents();
    EXPECT_FALSE(part_of<ScreenLock>(*kiosk).locked());
    log_out_at_strip(*kiosk);
    settle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(part_of<ScreenLock>(*kiosk).locked());
    log_in("animateur", "staffpass");
    QCoreApplication::processEvents();
    EXPECT_FALSE(part_of<ScreenLock>(*kiosk).locked());
}

TEST_F(SessionFlowTest, CounterStripRefusesToClose) {
    start_visitor_session(-1, false, true);
    kiosk->window().close();
    QTest::keyClick(&kiosk->window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(kiosk->window().isVisible());
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
}

// "Deconnexion" asks once before a session ends early: "Non", the default,
// keeps it; a second click while the question is up asks nothing more; the
// question goes with a session that ended meanwhile, and its "Oui" then ends
// nothing.
TEST_F(SessionFlowTest, DeconnexionAsksOnceAndNonKeepsTheSession) {
    start_visitor_session(2, true, true);
    auto &strip = part_of<CounterStrip>(*kiosk);
    auto *deconnexion = strip.findChild<QPushButton *>("Compteur_Bouton_deconnexion");
    EXPECT_FALSE(deconnexion->isDefault());
    EXPECT_FALSE(deconnexion->autoDefault());

    click("Compteur_Bouton_deconnexion");
    QMessageBox *question = strip.question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), CounterStrip::end_question());
    EXPECT_EQ(question->defaultButton()->objectName(), "Compteur_question_non");
    EXPECT_EQ(question->escapeButton()->objectName(), "Compteur_question_non");
    click("Compteur_Bouton_deconnexion");
    EXPECT_EQ(strip.findChildren<QMessageBox *>().size(), 1);
    QTest::keyClick(question, Qt::Key_Return);
    settle();
    EXPECT_EQ(strip.question(), nullptr);
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(reservations(), QStringList{"11:90:0"});

    // Asked again, and the credit runs out while the question is up.
    click("Compteur_Bouton_deconnexion");
    QPointer<QMessageBox> left_open = strip.question();
    ASSERT_TRUE(left_open);
    count_seconds(121);
    EXPECT_TRUE(on_login_screen());
    QCoreApplication::processEvents();
    EXPECT_TRUE(!left_open || !left_open->isVisible());
    EXPECT_EQ(reservations(), QStringList{"11:3:1"});
}

// The end chord is caught on the whole display during a session only; it asks
// the strip's question; "Non" keeps the session and gives the keyboard back
// where it was, "Oui" ends it and lets go of the chord.
TEST_F(SessionFlowTest, TheEndChordAsksTheStripsQuestionDuringASessionOnly) {
    auto &keyboard = fake.host_keyboard;
    set_settings(false, false, true);
    run_start_up();
    ASSERT_TRUE(on_login_screen());
    EXPECT_TRUE(keyboard.caught.isEmpty());
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(keyboard.caught, QList{EndChord::end_session});

    auto &strip = part_of<CounterStrip>(*kiosk);
    keyboard.press(EndChord::end_session);
    QCoreApplication::processEvents();
    QMessageBox *question = strip.question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), CounterStrip::end_question());
    EXPECT_EQ(keyboard.notes, 1);
    // Pressed again while it is up: the same question, noted once.
    keyboard.press(EndChord::end_session);
    EXPECT_EQ(strip.findChildren<QMessageBox *>().size(), 1);
    EXPECT_EQ(keyboard.notes, 1);
    QTest::keyClick(question, Qt::Key_Escape);
    settle();
    EXPECT_EQ(strip.question(), nullptr);
    EXPECT_EQ(keyboard.given_back, 1);
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});

    keyboard.press(EndChord::end_session);
    ASSERT_NE(strip.question(), nullptr);
    QTest::mouseClick(strip.question()->findChild<QAbstractButton *>("Compteur_question_oui"),
                      Qt::LeftButton);
    settle();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(keyboard.given_back, 1);
    EXPECT_TRUE(keyboard.caught.isEmpty());
    EXPECT_EQ(reservations(), QStringList{"11:1:1"});
}

// The warnings before the end come to the front without taking the keyboard
// from where it is.
TEST_F(SessionFlowTest, TheLastWarningLeavesTheKeyboardWhereItIs) {
    start_visitor_session(2, true, true);
    EXPECT_TRUE(kiosk->window().windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(kiosk->window().testAttribute(Qt::WA_ShowWithoutActivating));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QCoreApplication::processEvents();
    QWidget *active = QApplication::activeWindow();
    // The first second shows the whole credit: one minute left after 61.
    count_seconds(61);
    EXPECT_FALSE(part_of<CounterStrip>(*kiosk).end_notice().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), active);
    EXPECT_NE(QApplication::activeWindow(), &kiosk->window());
}

TEST_F(SessionFlowTest, StaffSessionThenVisitorSessionWrite999Then90) {
    set_settings(false, false, true);
    run_start_up();
    log_in("animateur", "staffpass");
    EXPECT_EQ(part_of<TrayIcon>(*kiosk).hint(), "Kiolan Animateur");
    EXPECT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());

    emit part_of<TrayIcon>(*kiosk).log_out_requested();
    settle();
    EXPECT_FALSE(part_of<TrayIcon>(*kiosk).window_in_tray());
    EXPECT_EQ(part_of<TrayIcon>(*kiosk).hint(), "");
    EXPECT_TRUE(on_login_screen());

    log_in("cmartin", "secret");
    EXPECT_EQ(reservations(), (QStringList{"12:0:2", "11:90:0"}));
}

TEST_F(SessionFlowTest, WithoutANotificationAreaStaffGetsASmallWindowToLogOut) {
    fake.screen.tray = false;
    set_settings(false, false, true);
    run_start_up();
    log_in("animateur", "staffpass");
    EXPECT_FALSE(part_of<TrayIcon>(*kiosk).window_in_tray());
    EXPECT_TRUE(kiosk->window().isVisible());
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan Animateur");
    EXPECT_EQ(visible_screens(), QStringList{"staff_screen"});

    click("staff_screen_deconnexion");
    settle();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{"12:0:2"});
}

// The notice before the automatic end: at 5 and at 1 minute left.
TEST_F(SessionFlowTest, WarnsFiveAndOneMinuteBeforeTheAutomaticEnd) {
    start_visitor_session(6, true, true);
    auto *notice = kiosk->window().findChild<QLabel *>("Compteur_avertissement");
    tick(); // 6 min 0 s
    for (int i = 0; i < 59; ++i)
        tick();
    EXPECT_FALSE(notice->isVisible());
    tick(); // 5 min 0 s left
    EXPECT_TRUE(notice->isVisible());
    // The notice keeps its numbers with their words by no-break spaces.
    const auto notice_text = [this] {
        return part_of<CounterStrip>(*kiosk).end_notice().replace(QChar(0xA0), ' ');
    };
    EXPECT_TRUE(notice_text().contains("5 minutes")) << notice_text().toStdString();
    for (int i = 0; i < 239; ++i)
        tick();
    EXPECT_TRUE(notice_text().contains("5 minutes"));
    tick(); // 1 min 0 s left
    EXPECT_TRUE(notice_text().contains("1 minute ")) << notice_text().toStdString();
}

TEST_F(SessionFlowTest, NoWarningForUnlimitedCreditOrWithoutTheAutomaticEnd) {
    for (const bool unlimited : {true, false}) {
        start_visitor_session(unlimited ? -1 : 6, false, unlimited);
        auto *notice = kiosk->window().findChild<QLabel *>("Compteur_avertissement");
        count_seconds(361);
        EXPECT_FALSE(notice->isVisible()) << (unlimited ? "unlimited" : "no automatic end");
        log_out_at_strip(*kiosk);
        settle();
        sql.exec("DELETE FROM tab_resa");
    }
}

TEST_F(SessionFlowTest, ChargeKeptWhileTheDatabaseIsOutOfReachIsWrittenOnceItAnswers) {
    start_visitor_session(-1, false, true);
    for (int i = 0; i < 130; ++i)
        tick();
    point_at_closed_port();

    log_out_at_strip(*kiosk);
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_TRUE(running_timers().contains("Timer6"));
    EXPECT_EQ(ChargeJournal().entries().size(), 1u);
    EXPECT_EQ(reservations(), QStringList{"11:90:0"});

    folder.bind_test_database();
    part_of<DatabaseRetry>(*kiosk).try_to_connect();
    settle();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(reservations(), QStringList{"11:3:1"});
    EXPECT_TRUE(ChargeJournal().entries().empty());
    EXPECT_FALSE(QFile::exists(ChargeJournal::file_name));
}

} // namespace

namespace {

// Sessions ended while the database is, by turns, out of reach and back: every
// session's row is closed once, with its charge, whatever the outages.
class OutageCyclesTest : public SessionFlowTest {
protected:
    void SetUp() override {
        SessionFlowTest::SetUp();
        sql.exec("CREATE TABLE IF NOT EXISTS resa_closes (id_resa INT, duree_resa INT, status_resa INT)");
        sql.exec("CREATE TRIGGER IF NOT EXISTS resa_closed AFTER UPDATE ON tab_resa FOR EACH ROW "
                 "INSERT INTO resa_closes VALUES (NEW.id_resa, NEW.duree_resa, NEW.status_resa)");
    }
    void TearDown() override {
        sql.exec("DROP TRIGGER IF EXISTS resa_closed");
        sql.exec("DROP TABLE IF EXISTS resa_closes");
        SessionFlowTest::TearDown();
    }
};

TEST_F(OutageCyclesTest, TwentyOutagesLoseNoChargeAndWriteNoneTwice) {
    set_settings(false, false, true);
    run_start_up();
    QStringList expected;
    for (int cycle = 0; cycle < 20; ++cycle) {
        log_in("cmartin", "secret");
        ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"}) << "cycle " << cycle;
        const int seconds = 30 + 45 * cycle;
        count_seconds(seconds);
        const bool outage = cycle % 2 == 0;
        if (outage)
            point_at_closed_port();
        log_out_at_strip(*kiosk);
        settle();
        if (outage) {
            EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
            // A retry while the database is still away changes nothing.
            part_of<DatabaseRetry>(*kiosk).try_to_connect();
            settle();
            folder.bind_test_database();
            part_of<DatabaseRetry>(*kiosk).try_to_connect();
            settle();
        }
        ASSERT_TRUE(on_login_screen()) << "cycle " << cycle;
        expected << QString("11:%1:1").arg(charged_minutes(static_cast<std::uint32_t>(seconds)));
    }
    EXPECT_EQ(reservations(), expected);
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM resa_closes"), 20);
    EXPECT_EQ(sql.count("SELECT COUNT(DISTINCT id_resa) FROM resa_closes"), 20);
    EXPECT_FALSE(QFile::exists(ChargeJournal::file_name));
}

} // namespace

// The tick alone, with the status poll's answers given by the test instead of
// a server: what it does with each answer, and with an answer that comes back
// once the session it was asked for is over.
namespace {

class ScriptedStatuses : public SessionQueries {
public:
    std::optional<ReservationStatus> poll_reservation_status(Database &, std::uint32_t,
                                                             std::uint32_t) const override {
        gate_.acquire();
        const std::lock_guard lock(mutex_);
        ++polls_;
        return status_;
    }
    void answer(std::optional<ReservationStatus> status) {
        const std::lock_guard lock(mutex_);
        status_ = status;
    }
    // Polls wait until let through; all do by default.
    void hold() { gate_.acquire(open_gate_); }
    void release() { gate_.release(open_gate_); }
    int polls() const {
        const std::lock_guard lock(mutex_);
        return polls_;
    }

private:
    static constexpr int open_gate_ = 1000000;
    mutable QSemaphore gate_{open_gate_};
    mutable std::mutex mutex_;
    mutable int polls_ = 0;
    std::optional<ReservationStatus> status_ = ReservationStatus::open;
};

class SessionTickScriptedTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&tick, &SessionTick::session_over, [this] { ++overs; });
        keeper.take_account({5, AccountKind::visitor, "Durand", "Ana"});
        keeper.grant_credit(TimeCredit{10, false});
        keeper.begin_visitor(12);
        tick.begin();
    }
    // After that much time, one beat, its poll answered and applied before the next.
    void beat(std::chrono::milliseconds after = std::chrono::seconds(1)) {
        clock.advance(after);
        tick.tick();
        worker.wait_until_idle();
        QCoreApplication::processEvents();
    }

    FakeScreen screen;
    FakePowerSaving power;
    RecordingMessageBoxes messages;
    KioskWindow window{screen, power, messages};
    CounterStrip strip;
    // No configuration file: no connection is made, the scripted answers stand in.
    DatabaseWorker worker{DatabaseSettings{}, nullptr};
    SessionKeeper keeper;
    const Session &session = keeper.session();
    ChargeKeeper charges;
    WorkstationState state;
    platform::LocalSettings settings;
    FakeClock clock;
    StateEpoch epoch;
    std::shared_ptr<ScriptedStatuses> queries = std::make_shared<ScriptedStatuses>();
    SessionTick tick{{worker, keeper, charges, state, strip, window, settings, clock, epoch, queries}};
    int overs = 0;
};

// A row closed from outside when 59 s have been counted: the tick that finds it
// has counted one more, which is not charged.
TEST_F(SessionTickScriptedTest, RowClosedFromOutsideChargesTheSecondsCountedBeforeTheQuestion) {
    for (int i = 0; i < 59; ++i)
        beat();
    ASSERT_EQ(session.elapsed_seconds(), 59u);
    queries->answer(ReservationStatus::uncharged);
    beat();
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(session.elapsed_seconds(), 59u);
    EXPECT_EQ(session.close(), (ReservationClose{12, 1, ReservationStatus::charged}));
}

// No row, or a statement that failed: the status last known stays and the count goes on.
TEST_F(SessionTickScriptedTest, NoAnswerKeepsTheStatusLastKnown) {
    queries->answer(std::nullopt);
    for (int i = 0; i < 3; ++i)
        beat();
    EXPECT_EQ(session.resa_status_check(), ReservationStatus::open);
    EXPECT_EQ(session.elapsed_seconds(), 3u);
    EXPECT_EQ(overs, 0);
}

// A status other than open or closed stops the count until the row is open again.
TEST_F(SessionTickScriptedTest, AnUnknownStatusHoldsTheCount) {
    queries->answer(reservation_status_of(7));
    beat();
    beat();
    EXPECT_EQ(session.elapsed_seconds(), 1u);
    queries->answer(ReservationStatus::open);
    beat();
    beat();
    EXPECT_EQ(session.elapsed_seconds(), 2u);
    EXPECT_EQ(overs, 0);
}

// The answer comes back after the session has ended and the state moved on:
// it is dropped, whatever it says.
TEST_F(SessionTickScriptedTest, AnAnswerAboutAnEndedSessionIsDropped) {
    queries->hold();
    queries->answer(ReservationStatus::charged);
    clock.advance_seconds(1);
    tick.tick();
    epoch.advance();
    queries->release();
    worker.wait_until_idle();
    EXPECT_EQ(queries->polls(), 1);
    EXPECT_EQ(overs, 0);
    EXPECT_EQ(session.resa_status_check(), ReservationStatus::open);
}

// The count follows the monotonic clock, whatever the beats: each case is the
// time before each beat and the seconds counted after the last.
struct PaceCase {
    const char *label;
    std::vector<int> milliseconds_before_beats;
    std::uint32_t counted;
};

void PrintTo(const PaceCase &c, std::ostream *os) {
    *os << c.label;
}

class SessionTickPaceTest : public SessionTickScriptedTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(SessionTickPaceTest, CountsTheSecondsThatPassedNotTheBeats) {
    for (const int milliseconds : GetParam().milliseconds_before_beats)
        beat(std::chrono::milliseconds(milliseconds));
    EXPECT_EQ(session.elapsed_seconds(), GetParam().counted);
    EXPECT_EQ(overs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Beats, SessionTickPaceTest,
    ::testing::Values(PaceCase{"on time", {1000, 1000, 1000}, 3},
                      // The window's thread held for two minutes (a server grab): one late beat.
                      PaceCase{"after a 120 s stall", {120000}, 120},
                      PaceCase{"a stall mid-session", {1000, 1000, 45500, 1000}, 48},
                      PaceCase{"beats a little early", {950, 1050, 990, 1010}, 4},
                      PaceCase{"beats twice a second", {500, 500, 500, 500, 500}, 2},
                      PaceCase{"no time passed", {0, 0}, 0}),
    CaseLabelName());

// A count-down of 10 minutes that ends by itself, warned at 5 and 1 minute left.
class SessionTickWarningTest : public SessionTickScriptedTest {
protected:
    void SetUp() override {
        SpaceSettings counting_down;
        counting_down.affichage_temps_logiciel = true;
        counting_down.deconnexion_auto_logiciel = true;
        state.read_settings(counting_down);
        SessionTickScriptedTest::SetUp();
        notice = strip.findChild<QLabel *>("Compteur_avertissement");
        ASSERT_NE(notice, nullptr);
    }
    // The notice's text once shown, hidden again so that a second one shows.
    QString take_notice() {
        const QString text = strip.end_notice().replace(QChar(0xA0), ' ');
        notice->hide();
        return text;
    }
    QLabel *notice = nullptr;
};

TEST_F(SessionTickWarningTest, AJumpOverAWarningGivesItOnceAndTheEndComesAtTheLastSecond) {
    beat();
    EXPECT_EQ(take_notice(), "");
    beat(std::chrono::seconds(290)); // 5 min 9 s left
    EXPECT_EQ(take_notice(), "");
    beat(std::chrono::seconds(30)); // over the 5-minute mark
    EXPECT_TRUE(take_notice().contains("5 minutes"));
    for (int i = 0; i < 20; ++i)
        beat();
    beat(std::chrono::seconds(10));
    EXPECT_EQ(take_notice(), "") << "the 5-minute notice came twice";
    beat(std::chrono::minutes(4)); // 9 s left, over the 1-minute mark
    EXPECT_TRUE(take_notice().contains("1 minute "));
    EXPECT_EQ(overs, 0);
    EXPECT_EQ(session.elapsed_seconds(), 591u);
    beat(std::chrono::minutes(10)); // far past the end
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(session.elapsed_seconds(), 600u);
    EXPECT_EQ(take_notice(), "");
}

} // namespace
