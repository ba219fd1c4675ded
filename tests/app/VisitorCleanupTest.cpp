// The end of a visitor's session fails closed, on the whole client with real
// commands run by the system's shell: while the visitor's programs cannot be
// stopped or their home put back, no visitor login is put up, the waiting
// screen says the workstation is unavailable and the heartbeat goes on; the
// end is tried again, with a longer pause each time, until it succeeds.
#include "client/workstation/VisitorCleanup.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/WaitingScreen.h"
#include "client/startup/StartUp.h"
#include "client/workstation/Heartbeat.h"
#include "platform/CommandInterpreter.h"
#include "tests/support/WarningLog.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr int visitor = 11;

QString read_file(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The end of a running display recorded in the same file as the commands, so
// that their order shows.
class LoggedNestedDisplay : public RecordingNestedDisplay {
public:
    explicit LoggedNestedDisplay(QString path) : path_(std::move(path)) {}
    bool end() override {
        QFile log(path_);
        if (running && log.open(QIODevice::Append))
            log.write("display\n");
        return RecordingNestedDisplay::end();
    }

private:
    QString path_;
};

// A visitor workstation whose visitor account's commands write each step into
// steps: the reset fails while the file reset-failures counts down.
class VisitorCleanupTest : public SessionFixture {
protected:
    void SetUp() override {
        platform::LocalSettings &settings = fake.platform().settings;
        settings.desktop_visitor_account = "kiosk-visiteur";
        settings.desktop_visitor_start_command = step("start");
        settings.desktop_visitor_stop_command = step("stop");
        settings.desktop_reset_visitor_home_command =
            step("reset") + "; n=$(cat reset-failures 2>/dev/null || echo 0); "
                            "[ \"$n\" -gt 0 ] || exit 0; echo $((n-1)) >reset-failures; exit 1";
        fake.platform().commands = &shell;
        fake.platform().nested_display = &display;
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        set_settings(false, false, true);
        sql.exec("UPDATE tab_computer SET date_lastetat_computer = '2001-01-01', lastetat_computer = 1234");
    }

    QString step(const char *name) const { return QString("echo %1 >>steps").arg(name); }
    QStringList steps() const { return read_file(folder.file("steps")).split('\n', Qt::SkipEmptyParts); }
    void fail_resets(int times) const {
        QFile file(folder.file("reset-failures"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(times));
    }

    bool unavailable() const {
        return visible_screens() == QStringList{"Fenetre_patiente"} &&
               part_of<WaitingScreen>(*kiosk).unavailable();
    }
    bool on_login_screen() const { return visible_screens() == QStringList{"Identification"}; }
    QString heartbeat() {
        return sql.value("SELECT CONCAT(date_lastetat_computer, ' ', lastetat_computer) FROM tab_computer")
            .toString();
    }
    int retry_interval() const { return timer("visitor_cleanup_retry")->interval(); }
    void retry() {
        part_of<VisitorCleanup>(*kiosk).tick();
        settle();
    }
    int warnings_about(const QString &text) const { return warnings.count(text); }

    platform::ShellCommandInterpreter shell{500ms, 300ms};
    LoggedNestedDisplay display{folder.file("steps")};
    WarningLog warnings;
};

// The client started again, maybe in the middle of a session: the visitor's
// programs are stopped and their home put back before the first login, and a
// reset that fails holds the login back until it succeeds.
TEST_F(VisitorCleanupTest, AResetThatFailsHoldsTheLoginBackUntilItSucceeds) {
    fail_resets(2);
    run_start_up();
    EXPECT_TRUE(unavailable());
    EXPECT_FALSE(part_of<WaitingScreen>(*kiosk).findChild<QLabel *>("Label1")->isVisible());
    EXPECT_EQ(part_of<WaitingScreen>(*kiosk).findChild<QLabel *>("unavailable_notice")->accessibleName(),
              "Poste momentanément indisponible");
    EXPECT_TRUE(running_timers().contains("Timer3"));
    EXPECT_FALSE(running_timers().contains("Timer_premier_plan_application"));
    EXPECT_EQ(retry_interval(), 1000);

    // The workstation stays alive for the web application.
    part_of<Heartbeat>(*kiosk).tick();
    settle();
    EXPECT_EQ(heartbeat(), "2026-03-02 36000");

    retry();
    EXPECT_TRUE(unavailable());
    EXPECT_EQ(retry_interval(), 2000);
    // The same reason twice is logged once.
    EXPECT_EQ(warnings_about("The visitor's home was not put back"), 1);

    retry();
    EXPECT_TRUE(on_login_screen());
    EXPECT_FALSE(part_of<WaitingScreen>(*kiosk).unavailable());
    EXPECT_FALSE(running_timers().contains("visitor_cleanup_retry"));
    EXPECT_EQ(steps(), QStringList({"stop", "reset", "stop", "reset", "stop", "reset"}));
    log_in("cmartin", "secret");
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
}

TEST_F(VisitorCleanupTest, ThePauseBetweenTriesDoublesUpToHalfAMinute) {
    fail_resets(100);
    run_start_up();
    QList<int> intervals{retry_interval()};
    for (int i = 0; i < 6; ++i) {
        retry();
        intervals << retry_interval();
    }
    EXPECT_EQ(intervals, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_TRUE(unavailable());
}

// A start-up asked for while a try runs takes over: the try's answer, about
// the state before, is dropped, and the start-up's own try brings the login.
TEST_F(VisitorCleanupTest, AStartUpAskedForDuringATryTakesOver) {
    fail_resets(1);
    run_start_up();
    ASSERT_TRUE(unavailable());
    part_of<VisitorCleanup>(*kiosk).tick();
    part_of<StartUp>(*kiosk).start_up_sequence();
    settle();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(steps(), QStringList({"stop", "reset", "stop", "reset", "stop", "reset"}));
}

// The end of a session: the charge is kept, then the display ended, the
// programs stopped and the home put back, in that order, before the login. A
// stop command that never returns is ended at its deadline and the
// workstation is unavailable until the stop works again.
TEST_F(VisitorCleanupTest, AStopThatNeverReturnsHoldsTheLoginBackUntilItWorksAgain) {
    run_start_up();
    ASSERT_TRUE(on_login_screen());
    QFile::remove(folder.file("steps"));
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    count_seconds(65);

    fake.platform().settings.desktop_visitor_stop_command = step("stop") + "; sleep 1000";
    log_out_at_strip(*kiosk);
    settle();
    EXPECT_TRUE(unavailable());
    EXPECT_EQ(warnings_about("had not ended after"), 1);
    EXPECT_EQ(
        warnings_about("The visitor's programs may still run: the command echo stop >>steps; sleep 1000 "
                       "passed its deadline"),
        1);
    // The home is not put back under programs that may still run.
    EXPECT_EQ(steps(), QStringList({"start", "display", "stop"}));
    retry();
    EXPECT_TRUE(unavailable());
    EXPECT_EQ(warnings_about("passed its deadline"), 1);

    fake.platform().settings.desktop_visitor_stop_command = step("stop");
    retry();
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(steps(), QStringList({"start", "display", "stop", "stop", "stop", "reset"}));
    EXPECT_EQ(reservations(), QStringList{"11:2:1"});
}

} // namespace
