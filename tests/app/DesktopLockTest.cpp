#include "client/workstation/DesktopLock.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "platform/CommandInterpreter.h"
#include "platform/ProcessTable.h"
#include "tests/support/SleepingCopies.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

class DesktopLockTest : public KioskFixture {
protected:
    void SetUp() override {
        fake.platform().settings.desktop_shell_processes = {"explorer.exe"};
        fake.platform().settings.desktop_shell_start_command = "start-the-shell";
        KioskFixture::SetUp();
    }

    DesktopLock &lock() { return part_of<DesktopLock>(*kiosk); }

    SleepingCopies shell{folder.path()};
};

TEST_F(DesktopLockTest, OneTickEndsEveryShellProcessAndTheNextTickFindingNoneStopsTheLock) {
    QProcess &first = shell.start("explorer.exe");
    QProcess &second = shell.start("explorer.exe");
    lock().start();

    lock().tick();
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(lock().is_running());

    lock().tick();
    EXPECT_FALSE(lock().is_running());
}

TEST_F(DesktopLockTest, TheShellsNameIsComparedWithoutRegardToCase) {
    QProcess &shouting = shell.start("EXPLORER.EXE");
    lock().stop_shell();
    EXPECT_TRUE(shouting.waitForFinished(5000));
}

TEST_F(DesktopLockTest, OtherProcessesAreLeftAlone) {
    QProcess &other = shell.start("explorer.exe.bak");
    lock().start();
    lock().tick();
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_FALSE(lock().is_running());
}

TEST_F(DesktopLockTest, ASessionStartWithTheShellRunningStartsNoSecondOne) {
    QProcess &running = shell.start("explorer.exe");
    lock().ensure_shell_running();
    settle();
    EXPECT_TRUE(fake.commands.commands.isEmpty());
    EXPECT_EQ(running.state(), QProcess::Running);
}

TEST_F(DesktopLockTest, ASessionStartWithoutTheShellStartsIt) {
    lock().ensure_shell_running();
    settle();
    EXPECT_EQ(fake.commands.commands, QStringList{"start-the-shell"});
}

TEST_F(DesktopLockTest, AWorkstationWithoutAShellStartsNothingAndItsLockStopsAtOnce) {
    fake.platform().settings.desktop_shell_processes.clear();
    lock().ensure_shell_running();
    EXPECT_TRUE(fake.commands.commands.isEmpty());
    lock().start();
    lock().tick();
    EXPECT_FALSE(lock().is_running());
}

TEST_F(DesktopLockTest, TheLockTickTakesTheWindowOffTheTopOfOthers) {
    kiosk->window().setWindowFlag(Qt::WindowStaysOnTopHint, true);
    kiosk->window().show();
    lock().tick();
    EXPECT_FALSE(kiosk->window().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(kiosk->window().isVisible());
}

// The visitor's desktop under an account of its own, which the client may not
// signal: its commands stop and start it, and processes by name are left alone.
class VisitorAccountLockTest : public DesktopLockTest {
protected:
    void SetUp() override {
        fake.platform().settings.desktop_visitor_account = "kiosk-visiteur";
        fake.platform().settings.desktop_visitor_start_command = "start-visitor-desktop";
        fake.platform().settings.desktop_visitor_stop_command = "stop-visitor-desktop";
        DesktopLockTest::SetUp();
    }
};

// Nothing of the visitor's account may start again behind the login: the stop
// command runs every second for as long as the login is up, success or not,
// on the command worker, and never twice at once.
TEST_F(VisitorAccountLockTest, TheLockRunsTheStopCommandEverySecondWhileTheLoginIsUp) {
    QProcess &own_shell = shell.start("explorer.exe");
    fake.commands.exit_status = 1;
    lock().start();
    lock().tick();
    lock().tick(); // the first one still pending: not queued again
    settle();
    fake.commands.exit_status = 0;
    lock().tick();
    settle();
    lock().tick();
    settle();
    EXPECT_TRUE(lock().is_running());
    EXPECT_EQ(fake.commands.commands, QStringList(3, "stop-visitor-desktop"));
    EXPECT_EQ(own_shell.state(), QProcess::Running);
}

// The desktop runs on a display of its own: DISPLAY names the nested server,
// its cookie comes on standard input, the visitor's limits in two variables.
// A second start in the same session gives the same display; the session's
// end ends it, and the next session gets a new one with a new cookie.
TEST_F(VisitorAccountLockTest, TheDesktopRunsOnANestedDisplayOfItsOwnEndedWithTheSession) {
    fake.platform().settings.desktop_visitor_tasks_max = 2000;
    fake.platform().settings.desktop_visitor_memory_max = "6G";
    const QStringList first_environment{"DISPLAY=:1", "KIOLAN_VISITOR_TASKS_MAX=2000",
                                        "KIOLAN_VISITOR_MEMORY_MAX=6G"};
    lock().ensure_shell_running();
    settle();
    EXPECT_EQ(fake.commands.commands, QStringList{"start-visitor-desktop"});
    EXPECT_EQ(fake.commands.inputs, QList<QByteArray>{QByteArray(16, '\x01').toHex() + '\n'});
    EXPECT_EQ(fake.commands.environments, QList<QStringList>{first_environment});
    lock().ensure_shell_running();
    settle();
    EXPECT_EQ(fake.commands.environments, QList<QStringList>(2, first_environment));
    EXPECT_EQ(fake.commands.inputs.back(), fake.commands.inputs.front());

    bool done = false;
    lock().end_visitor_session(kiosk.get(),
                               [&done](const CleanupOutcome &outcome) { done = outcome.clean(); });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(fake.nested_display.ends, 1);
    EXPECT_FALSE(fake.nested_display.running);
    EXPECT_EQ(fake.commands.commands,
              QStringList({"start-visitor-desktop", "start-visitor-desktop", "stop-visitor-desktop"}));

    lock().ensure_shell_running();
    settle();
    EXPECT_EQ(fake.commands.environments.back().front(), "DISPLAY=:2");
    EXPECT_EQ(fake.commands.inputs.back(), QByteArray(16, '\x02').toHex() + '\n');
}

TEST_F(VisitorAccountLockTest, TheLoginLeavesNoVisitorsDisplayRunning) {
    ASSERT_TRUE(fake.nested_display.start());
    lock().start();
    lock().tick();
    settle();
    EXPECT_EQ(fake.nested_display.ends, 1);
    EXPECT_FALSE(fake.nested_display.running);
}

// The client's own display is never offered instead.
TEST_F(VisitorAccountLockTest, WithoutANestedDisplayTheDesktopIsNotStarted) {
    fake.nested_display.available = false;
    lock().ensure_shell_running();
    settle();
    EXPECT_EQ(fake.nested_display.starts, 1);
    EXPECT_TRUE(fake.commands.commands.isEmpty());
}

TEST(LinuxProcessTableTest, NeverEndsTheClientItself) {
    platform::LinuxProcessTable table;
    EXPECT_FALSE(table.terminate(QCoreApplication::applicationPid()));
}

TEST_F(DesktopLockTest, QuittingLeavesTheShellRunningAfterTheClientHasEnded) {
    platform::ShellCommandInterpreter real_shell;
    fake.platform().commands = &real_shell;
    QFile::copy("/bin/sleep", folder.file("explorer.exe"));
    // The shell goes on in the background; the interpreter ends once it has started.
    const QString shell_program = QFileInfo(folder.file("explorer.exe")).canonicalFilePath();
    fake.platform().settings.desktop_shell_start_command =
        QString("'%1' 60 & i=0; while [ \"$(readlink /proc/$!/exe)\" != '%1' ] && [ $i -lt 100000 ]; "
                "do i=$((i+1)); done")
            .arg(shell_program);
    lock().start();
    part_of<LoginScreen>(*kiosk).show_power_buttons();
    fake.power.low_power = false;

    login_control<QPushButton>("Identification_bouton_quitter_logiciel")->click();
    settle();

    EXPECT_FALSE(kiosk->window().isVisible());
    EXPECT_TRUE(kiosk->window().close_allowed());
    EXPECT_FALSE(lock().is_running());
    EXPECT_TRUE(fake.power.low_power);
    kiosk.reset();
    bool shell_running = false;
    for (const auto &process : fake.processes.processes())
        if (process.executable_name == "explorer.exe") {
            shell_running = true;
            fake.processes.terminate(process.pid);
        }
    EXPECT_TRUE(shell_running);
}

} // namespace
