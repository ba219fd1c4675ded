// The system's shell with a deadline, on real processes: a command that does
// not end in time is ended with its whole process group, whatever it does
// with SIGTERM; one that ends in time keeps what it left in the background.
#include "platform/CommandInterpreter.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/WarningLog.h"
#include "tests/support/WorkingFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Whether the process is gone or only a zombie waiting for its parent.
bool ended(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype after_name = text.lastIndexOf(')');
    return after_name < 0 || after_name + 2 >= text.size() || text[after_name + 2] == 'Z' ||
           text[after_name + 2] == 'X';
}

// Waits a few seconds at most for a killed process to be gone.
bool ends_soon(qint64 pid) {
    const QDeadlineTimer deadline(5000);
    while (!ended(pid) && !deadline.hasExpired())
        QThread::msleep(10);
    return ended(pid);
}

// The process numbers a command wrote into its file, one a line.
std::vector<qint64> written_pids(const QString &path) {
    std::vector<qint64> pids;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                pids.push_back(line.trimmed().toLongLong());
    return pids;
}

// Each command writes the numbers of the processes it leaves hanging to pids.
struct StuckCase {
    const char *label;
    const char *command;
};

void PrintTo(const StuckCase &c, std::ostream *os) {
    *os << c.label;
}

class StuckCommandTest : public ::testing::TestWithParam<StuckCase> {
protected:
    WorkingFolder folder;
    platform::ShellCommandInterpreter shell{300ms, 300ms};
};

TEST_P(StuckCommandTest, IsEndedWithItsWholeGroupAtItsDeadline) {
    const WarningLog log;
    const QDeadlineTimer guard(20000);
    EXPECT_EQ(shell.run(GetParam().command), platform::CommandInterpreter::timed_out);
    EXPECT_FALSE(guard.hasExpired()) << "the command was waited for beyond its deadline";
    const std::vector<qint64> pids = written_pids(folder.file("pids"));
    ASSERT_FALSE(pids.empty());
    for (const qint64 pid : pids)
        EXPECT_TRUE(ends_soon(pid)) << "process " << pid << " outlived the deadline";
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(GetParam().command)) << log.lines()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StuckCommandTest,
    ::testing::Values(StuckCase{"sleeps for ever", "echo $$ >> pids; sleep 1000"},
                      StuckCase{"ignores SIGTERM",
                                "trap '' TERM; echo $$ >> pids; while :; do sleep 1; done"},
                      // SIGTERM stays ignored across the exec.
                      StuckCase{"grandchild ignoring SIGTERM",
                                "sh -c \"trap '' TERM; exec sleep 1000\" & echo $! >> pids; echo $$ >> pids; "
                                "wait"}),
    CaseLabelName());

TEST(ShellDeadlineTest, ACommandEndedInTimeGivesItsStatusAndKeepsWhatItLeftInTheBackground) {
    WorkingFolder folder;
    platform::ShellCommandInterpreter shell{5s, 300ms};
    EXPECT_EQ(shell.run("sleep 1000 & echo $! > pids; exit 4"), 4);
    const std::vector<qint64> pids = written_pids(folder.file("pids"));
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_FALSE(ended(pids[0]));
    ::kill(static_cast<pid_t>(pids[0]), SIGKILL);
}

TEST(ShellDeadlineTest, TheInputStillComesOnStandardInput) {
    platform::ShellCommandInterpreter shell{5s, 300ms};
    EXPECT_EQ(shell.run("read line && [ \"$line\" = 'a b;c' ]", "a b;c\n"), 0);
    EXPECT_EQ(shell.run("read line && [ \"$line\" = 'a b;c' ]", "other\n"), 1);
}

} // namespace
