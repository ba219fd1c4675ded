// The visitor's nested display (Xephyr) inside a real Xvfb, with the kiosk
// session's openbox where the stacking matters: only its cookie opens it, its
// end closes every connection, and nothing done inside it (a server grab, a
// full-screen cover holding the keyboard) reaches the client's display.
#include "platform/NestedDisplay.h"
#include "tests/support/RealProgram.h"
#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

constexpr const char *probe = DISPLAY_PROBE;
constexpr const char *host_window_title = "Kiolan - affichage du visiteur";
constexpr QRgb strip_colour = 0xff00c000;
constexpr QRgb cover_colour = 0xffff00ff;

// An environment variable set for the fixture's life, then put back.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QByteArray &value) : name_(name), previous_(qgetenv(name)) {
        had_ = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray previous_;
    bool had_ = false;
};

class NestedDisplayTest : public ::testing::Test {
protected:
    void TearDown() override {
        nested.end();
        for (auto &process : running)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        if (openbox.state() != QProcess::NotRunning) {
            openbox.kill();
            openbox.waitForFinished();
        }
    }

    // The kiosk session's window manager on the client's display.
    void start_openbox() {
        ASSERT_TRUE(::start_openbox(openbox, host.environment(), KIOLAN_OPENBOX_CONFIG, folder.path()));
    }

    // A program's environment on the nested display, with an authority file
    // that holds cookie (none when empty).
    QProcessEnvironment nested_environment(const platform::NestedDisplayAccess &access,
                                           const QByteArray &cookie) const {
        QProcessEnvironment env = host.environment();
        env.insert("DISPLAY", access.name);
        const QString authority = folder.filePath("visitor-" + QString::fromLatin1(cookie.toHex()) + ".auth");
        if (!cookie.isEmpty() && !QFile::exists(authority))
            QProcess::execute("xauth", {"-q", "-f", authority, "add", access.name, ".",
                                        QString::fromLatin1(cookie.toHex())});
        env.insert("XAUTHORITY", authority);
        return env;
    }

    // The probe run to its end: its output, or "(still running)".
    static QString probe_says(const QProcessEnvironment &env, const QStringList &arguments, int ms = 10000) {
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(probe, arguments);
        if (!run.waitForFinished(ms)) {
            run.kill();
            run.waitForFinished();
            return "(still running)";
        }
        return QString::fromLatin1(run.readAllStandardOutput()).trimmed();
    }

    // The probe left running, once it has said its first line.
    QProcess &probe_holding(const QProcessEnvironment &env, const QStringList &arguments,
                            const QString &line) {
        running.push_back(std::make_unique<QProcess>());
        QProcess &process = *running.back();
        process.setProcessEnvironment(env);
        process.start(probe, arguments);
        EXPECT_TRUE(process.waitForReadyRead(10000));
        EXPECT_EQ(QString::fromLatin1(process.readLine()).trimmed(), line);
        return process;
    }

    // The client's screen as the person in front of it sees it.
    QImage host_screen() const {
        const QString shot = folder.filePath("screen.png");
        QProcess import;
        import.setProcessEnvironment(host.environment());
        import.start("import", {"-window", "root", shot});
        import.waitForFinished(10000);
        return QImage(shot);
    }

    // The process id of the test's own Xephyr (it picks its display number
    // itself, so it is found as this process's child), or empty.
    static QString server_pid() {
        const QByteArray parent = QByteArray::number(QCoreApplication::applicationPid());
        for (const QString &pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
            QFile stat("/proc/" + pid + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // pid (comm) state ppid ...
            const QByteArray line = stat.readAll();
            const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (line.contains("(Xephyr)") && after.size() >= 2 && after[1] == parent)
                return pid;
        }
        return QString();
    }

    static QString oom_score_adj_of_server() {
        QFile adj("/proc/" + server_pid() + "/oom_score_adj");
        return adj.open(QIODevice::ReadOnly) ? QString::fromLatin1(adj.readAll()).trimmed() : QString();
    }

    // The cursor the client's display shows now, drawn over its screen as
    // the person in front of it sees both.
    QImage host_screen_with_cursor() const {
        QImage screen = host_screen().convertToFormat(QImage::Format_ARGB32);
        QProcess run;
        run.setProcessEnvironment(host.environment());
        run.start(probe, {"cursor-image"});
        run.waitForFinished(10000);
        const QByteArray said = run.readAllStandardOutput();
        const QList<QByteArray> head = said.left(said.indexOf('\n')).split(' ');
        if (screen.isNull() || head.size() != 4)
            return QImage();
        const int width = head[0].toInt(), height = head[1].toInt();
        const QByteArray pixels = said.mid(said.indexOf('\n') + 1);
        if (pixels.size() != qsizetype(width) * height * 4)
            return QImage();
        QImage cursor(reinterpret_cast<const uchar *>(pixels.constData()), width, height,
                      QImage::Format_ARGB32_Premultiplied);
        QPainter(&screen).drawImage(head[2].toInt(), head[3].toInt(), cursor);
        return screen;
    }

    QStringList authority_files() const {
        return QDir(folder.path()).entryList({"kiolan-visitor-display-*"}, QDir::Files);
    }

    // Not reset when its last client goes, as a workstation's server always
    // has the client's own connection.
    VirtualDisplay host{{"-screen", "0", "1280x1024x24", "-noreset"}, true};
    QTemporaryDir folder;
    // The client's display for the server and its window, as the client has it.
    ScopedVariable display{"DISPLAY", host.name().toLatin1()};
    ScopedVariable authority{"XAUTHORITY", host.environment().value("XAUTHORITY").toLocal8Bit()};
    platform::XephyrDisplay nested{folder.path()};
    QProcess openbox;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(NestedDisplayTest, OnlyItsCookieOpensItAndItsEndClosesEveryConnection) {
    ASSERT_TRUE(host.ready());
    const auto access = nested.start();
    ASSERT_TRUE(access);
    EXPECT_EQ(access->cookie.size(), 16);
    EXPECT_TRUE(host.wait_for_window(host_window_title, "1280x1024+0+0", 5000))
        << host.windows().toStdString();
    // The server's authority file is the client's alone.
    ASSERT_EQ(authority_files().size(), 1);
    EXPECT_EQ(QFileInfo(folder.filePath(authority_files().front())).permissions() & 0x0077, 0);

    const QProcessEnvironment with_cookie = nested_environment(*access, access->cookie);
    EXPECT_EQ(probe_says(with_cookie, {"connect"}), "connected");
    EXPECT_EQ(probe_says(nested_environment(*access, QByteArray()), {"connect"}), "refused");
    EXPECT_EQ(probe_says(nested_environment(*access, QByteArray(16, 'k')), {"connect"}), "refused");
    QProcessEnvironment host_authority = host.environment();
    host_authority.insert("DISPLAY", access->name);
    EXPECT_EQ(probe_says(host_authority, {"connect"}), "refused");

    // The server, which the visitor's pixmaps grow, is the first the OOM killer ends.
    EXPECT_EQ(oom_score_adj_of_server(), "1000");

    // A second start during the session gives the same display.
    const auto again = nested.start();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, access->name);
    EXPECT_EQ(again->cookie, access->cookie);

    QProcess &visitor = probe_holding(with_cookie, {"cover", "60"}, "covered");
    EXPECT_TRUE(nested.end());
    EXPECT_TRUE(visitor.waitForFinished(5000));
    EXPECT_EQ(QString::fromLatin1(visitor.readAll()).trimmed(), "lost");
    EXPECT_EQ(probe_says(with_cookie, {"connect"}), "refused");
    EXPECT_TRUE(authority_files().isEmpty());
    EXPECT_TRUE(host.wait_for_window(host_window_title, "1280x1024+0+0", 5000, false));

    // The next session's display is another server with another cookie.
    const auto next = nested.start();
    ASSERT_TRUE(next);
    EXPECT_NE(next->cookie, access->cookie);
    EXPECT_EQ(probe_says(nested_environment(*next, access->cookie), {"connect"}), "refused");
}

// A client that dies during a session (a crash, SIGKILL) leaves no server
// behind holding the visitor's connections.
TEST_F(NestedDisplayTest, TheServerEndsWithAClientThatDies) {
    ASSERT_TRUE(host.ready());
    QProcess client;
    client.setWorkingDirectory(folder.path());
    client.start(NESTED_DISPLAY_HOLDER, QStringList());
    ASSERT_TRUE(client.waitForReadyRead(15000));
    const QStringList said = QString::fromLatin1(client.readLine()).trimmed().split(' ');
    ASSERT_EQ(said.size(), 2);
    const platform::NestedDisplayAccess access{said[0], QByteArray::fromHex(said[1].toLatin1())};
    const QProcessEnvironment with_cookie = nested_environment(access, access.cookie);
    ASSERT_EQ(probe_says(with_cookie, {"connect"}), "connected");
    client.kill();
    client.waitForFinished();
    EXPECT_TRUE(eventually([&] { return probe_says(with_cookie, {"connect"}) == "refused"; }, 5000));
}

TEST_F(NestedDisplayTest, AGrabOfTheNestedServerLeavesTheClientsDisplayAnswering) {
    ASSERT_TRUE(host.ready());
    const auto access = nested.start();
    ASSERT_TRUE(access);
    const QProcessEnvironment visitor = nested_environment(*access, access->cookie);
    probe_holding(visitor, {"grab-server", "60"}, "grabbed");
    // The grab holds inside: another of the visitor's clients waits...
    EXPECT_EQ(probe_says(visitor, {"roundtrip"}, 1000), "(still running)");
    // ...while the client's display answers at once.
    EXPECT_EQ(probe_says(host.environment(), {"roundtrip"}, 5000), "synced");
    EXPECT_TRUE(nested.end());
    EXPECT_EQ(probe_says(host.environment(), {"roundtrip"}, 5000), "synced");
}

TEST_F(NestedDisplayTest, ACoverHoldingTheKeyboardInsideLeavesTheClientsTopWindowSeen) {
    ASSERT_TRUE(host.ready());
    start_openbox();
    // The counter strip's place and size, a window of the client's display.
    probe_holding(host.environment(), {"window", "00c000", "961", "0", "319", "200", "60"}, "shown");
    const auto access = nested.start();
    ASSERT_TRUE(access);
    probe_holding(nested_environment(*access, access->cookie), {"cover", "60"}, "covered");
    // A click on the visitor's display raises it as far as openbox lets it.
    host.run("xdotool", {"mousemove", "300", "600", "click", "1"});

    QImage screen;
    ASSERT_TRUE(eventually(
        [&] {
            screen = host_screen();
            return !screen.isNull() && screen.pixel(300, 600) == cover_colour;
        },
        10000))
        << "the cover never showed through the nested display";
    // Inside the strip's frame, below openbox's title bar.
    EXPECT_EQ(screen.pixel(1120, 150), strip_colour);
    EXPECT_EQ(screen.pixel(300, 100), cover_colour);
}

TEST_F(NestedDisplayTest, KeysTypedOnTheClientsDisplayReachTheVisitorsPrograms) {
    ASSERT_TRUE(host.ready());
    start_openbox();
    const auto access = nested.start();
    ASSERT_TRUE(access);
    QProcess &keys = probe_holding(nested_environment(*access, access->cookie), {"keys", "60"}, "shown");
    host.run("xdotool", {"mousemove", "640", "512", "click", "1"});
    host.run("xdotool", {"type", "--delay", "50", "ok"});
    QString said;
    EXPECT_TRUE(eventually(
        [&] {
            keys.waitForReadyRead(100);
            said += QString::fromLatin1(keys.readAll());
            return said.contains("key o\nkey k");
        },
        5000))
        << said.toStdString();
}

// A server that not even SIGKILL ends in time stays the display's: its end
// is not reported, no second server starts beside it, and the next end tries
// it again until it is gone.
TEST_F(NestedDisplayTest, AServerNotYetReapedIsTriedAgainUntilItIsGone) {
    ASSERT_TRUE(host.ready());
    platform::XephyrDisplay quick(folder.path(), std::chrono::milliseconds(300));
    const auto access = quick.start();
    ASSERT_TRUE(access);
    const QString pid = server_pid();
    ASSERT_FALSE(pid.isEmpty());
    QProcess holder;
    holder.start(PROCESS_HOLDER, {pid});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(QString::fromLatin1(holder.readLine()).trimmed(), "held");

    EXPECT_FALSE(quick.end());
    EXPECT_FALSE(quick.start());
    EXPECT_FALSE(quick.end());
    EXPECT_EQ(server_pid(), pid);

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_TRUE(eventually([&] { return quick.end(); }, 5000));
    EXPECT_TRUE(server_pid().isEmpty());
    const auto next = quick.start();
    ASSERT_TRUE(next);
    EXPECT_NE(next->cookie, access->cookie);
    EXPECT_TRUE(quick.end());
}

// A visitor's program that sets a cursor the size of the screen: the nested
// server draws it into its own screen, under the strip, and the client's
// display shows no cursor of the visitor's over the strip.
TEST_F(NestedDisplayTest, AScreenSizedCursorInsideLeavesTheClientsTopWindowSeen) {
    ASSERT_TRUE(host.ready());
    start_openbox();
    probe_holding(host.environment(), {"window", "00c000", "961", "0", "319", "200", "60"}, "shown");
    const auto access = nested.start();
    ASSERT_TRUE(access);
    host.run("xdotool", {"mousemove", "300", "600", "click", "1"});
    probe_holding(nested_environment(*access, access->cookie), {"big-cursor", "60"}, "cursor set");
    host.run("xdotool", {"mousemove", "640", "512"});

    // The visitor's cursor shows inside the nested display, where the pointer is.
    QImage screen;
    ASSERT_TRUE(eventually(
        [&] {
            screen = host_screen_with_cursor();
            return !screen.isNull() && screen.pixel(640, 512) == cover_colour;
        },
        10000))
        << "the visitor's cursor never showed";
    EXPECT_EQ(screen.pixel(300, 100), cover_colour);
    // The strip stands above it, cursor included.
    for (const QPoint point : {QPoint(1000, 100), QPoint(1120, 150), QPoint(1250, 150)})
        EXPECT_EQ(screen.pixel(point), strip_colour) << point.x() << "," << point.y();
}

} // namespace
