/*
 * Checks that a tick of the window's lock timer ends every running process named in the configured
 * desktop shell list, and that the timer stops on the first tick that finds none.
 * control_desktop_shell(0) ends the shell the same way, and control_desktop_shell(1) runs the
 * configured start command only when no shell process is running. Quitting hides the window, stops
 * its timers and leaves a started shell running after the window is gone. ShellCopies makes the
 * shell processes: copies of /bin/sleep, named as the shell, in the test's working folder, so the
 * process table sees them by executable name.
 */
#include "client/shell/Tlogiciel.h"
#include "platform/CommandInterpreter.h"
#include "platform/ProcessTable.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WorkingFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Copies of a harmless program (sleep) under the desktop shell's name, started
// in the test's working folder; whatever is still running at the end is ended.
class ShellCopies {
public:
    explicit ShellCopies(const QString &folder) : folder_(folder) {}
    // Every kill is sent before any wait, so the copies end together rather than one after
    // another.
    ~ShellCopies() {
        for (auto &process : running_)
            process->kill();
        for (auto &process : running_)
            process->waitForFinished();
    }

    QProcess &start(const QString &name) {
        const QString program = folder_ + "/" + name;
        // The file is copied only when absent, so starting the same name twice runs two processes
        // from one file.
        if (!QFile::exists(program))
            QFile::copy("/bin/sleep", program);
        // Each QProcess sits behind a unique_ptr, so the reference returned to the test stays
        // valid when the vector grows.
        auto &process = running_.emplace_back(std::make_unique<QProcess>());
        // A 60-second sleep outlives any test here, so a copy that ends early was ended by the
        // client.
        process->start(program, {"60"});
        process->waitForStarted();
        return *process;
    }

private:
    QString folder_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

class DesktopLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.platform().settings.desktop_shell_processes = {"explorer.exe"};
        fake.platform().settings.desktop_shell_start_command = "start-the-shell";
        window = std::make_unique<Tlogiciel>(fake.platform());
        // The tests call Timer_premier_plan_applicationTimer themselves; Timer7 is stopped so that
        // only those calls act.
        window->Timer7->stop();
    }

    FakePlatform fake;
    WorkingFolder folder;
    ShellCopies shell{folder.path()};
    std::unique_ptr<Tlogiciel> window;
};

TEST_F(DesktopLockTest, OneTickEndsEveryShellProcessAndTheNextTickFindingNoneStopsTheLock) {
    QProcess &first = shell.start("explorer.exe");
    QProcess &second = shell.start("explorer.exe");
    window->Timer_premier_plan_application->start();

    window->Timer_premier_plan_applicationTimer();
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(second.waitForFinished(5000));
    // CrashExit shows that the copy was killed by a signal; it did not end by itself.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(window->Timer_premier_plan_application->isActive());

    // This second tick finds no shell left, so it stops the lock timer.
    window->Timer_premier_plan_applicationTimer();
    EXPECT_FALSE(window->Timer_premier_plan_application->isActive());
}

TEST_F(DesktopLockTest, TheShellsNameIsComparedWithoutRegardToCase) {
    QProcess &shouting = shell.start("EXPLORER.EXE");
    window->control_desktop_shell(0);
    EXPECT_TRUE(shouting.waitForFinished(5000));
}

TEST_F(DesktopLockTest, OtherProcessesAreLeftAlone) {
    // The copy is named "explorer.exe.bak", which is not the shell's name, so the tick finds no
    // shell and stops the timer at once.
    QProcess &other = shell.start("explorer.exe.bak");
    window->Timer_premier_plan_application->start();
    window->Timer_premier_plan_applicationTimer();
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_FALSE(window->Timer_premier_plan_application->isActive());
}

TEST_F(DesktopLockTest, ASessionStartWithTheShellRunningStartsNoSecondOne) {
    QProcess &running = shell.start("explorer.exe");
    window->control_desktop_shell(1);
    // No command is recorded, so no second shell is started.
    EXPECT_TRUE(fake.commands.commands.isEmpty());
    EXPECT_EQ(running.state(), QProcess::Running);
}

TEST_F(DesktopLockTest, ASessionStartWithoutTheShellStartsIt) {
    window->control_desktop_shell(1);
    EXPECT_EQ(fake.commands.commands, QStringList{"start-the-shell"});
}

TEST_F(DesktopLockTest, AWorkstationWithoutAShellStartsNothingAndItsLockStopsAtOnce) {
    fake.platform().settings.desktop_shell_processes.clear();
    window->control_desktop_shell(1);
    EXPECT_TRUE(fake.commands.commands.isEmpty());
    window->Timer_premier_plan_application->start();
    window->Timer_premier_plan_applicationTimer();
    EXPECT_FALSE(window->Timer_premier_plan_application->isActive());
}

TEST_F(DesktopLockTest, TheLockTickTakesTheWindowOffTheTopOfOthers) {
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->Timer_premier_plan_applicationTimer();
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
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
    // The command starts the copy in the background, then loops for up to 100000 rounds until
    // /proc/$!/exe names that program. The interpreter therefore returns only after the shell has
    // really started. The canonical path is used because readlink gives the resolved path.
    fake.platform().settings.desktop_shell_start_command =
        QString("'%1' 60 & i=0; while [ \"$(readlink /proc/$!/exe)\" != '%1' ] && [ $i -lt 100000 ]; "
                "do i=$((i+1)); done")
            .arg(shell_program);
    window->show();
    window->Timer_premier_plan_application->start();
    window->Timer2->start();

    window->Identification_bouton_quitter_logiciel->click();

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->state.close_allowed, 1);
    EXPECT_FALSE(window->Timer_premier_plan_application->isActive());
    EXPECT_FALSE(window->Timer2->isActive());
    // The window is destroyed before the scan, so any shell found has outlived it. The scan ends
    // it so it does not linger after the test.
    window.reset();
    bool shell_running = false;
    for (const auto &process : fake.processes.processes())
        if (process.executable_name == "explorer.exe") {
            shell_running = true;
            fake.processes.terminate(process.pid);
        }
    EXPECT_TRUE(shell_running);
}

} // namespace
