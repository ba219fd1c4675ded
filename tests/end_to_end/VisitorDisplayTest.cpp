// The visitor's programs on the client's own display, under the kiosk
// session's openbox: the real client starts them through its start command
// with an untrusted authorization, which they must use. They open their
// windows, but cannot read the keyboard, type into or end the client, and
// they are cut off when the session ends, even when the stop command leaves
// them running.
#include "client/database/ConfigFiles.h"
#include "client/database/NetworkIdentity.h"
#include "platform/Network.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr const char *probe = DISPLAY_PROBE;
constexpr const char *strip_title = "Kiolan - Compteur Temps";

QString read_text(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class VisitorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear_tables();
        add_espace_without_plans(db);
        db.exec("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
                "(5, 'cmartin', MD5('secret'), 1)");
        folder.bind_test_database();
        folder.write_connection_mode();
        write_settings();
    }

    void TearDown() override {
        for (QProcess *process : {&kiolan, &openbox}) {
            process->kill();
            process->waitForFinished();
        }
        // The visitor's programs, which the test's stop command leaves running.
        QProcess::execute("pkill", {"-KILL", "-f", QString(probe) + " keymap 600"});
        QProcess::execute("pkill", {"-KILL", "-f", "xterm -T visiteur-terminal"});
    }

    // The visitor's desktop: a terminal and a program reading the keyboard's
    // state for as long as it can, both with the authorization the client
    // gives on standard input. The stop command leaves them running.
    void write_settings() {
        const QString dir = folder.path();
        const QString start =
            QString(
                "umask 077; read cookie; xauth -f '%1/visitor.auth' add \\\"$DISPLAY\\\" MIT-MAGIC-COOKIE-1 "
                "\\\"$cookie\\\"; export XAUTHORITY='%1/visitor.auth'; "
                "setsid xterm -T visiteur-terminal -e sleep 600 </dev/null >/dev/null 2>&1 & "
                "setsid '%2' keymap 600 >'%1/keymap.out' 2>&1 </dev/null &")
                .arg(dir, probe);
        QFile ini(folder.file("kiolan.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QString("[desktop]\nvisitor_account=visiteur\nvisitor_start_command=\"%1\"\n"
                          "visitor_stop_command=true\n")
                      .arg(start)
                      .toUtf8());
    }

    // openbox as the kiosk session starts it, once it has set itself up.
    void start_openbox() {
        QProcessEnvironment env = display.environment();
        env.insert("HOME", folder.path());
        openbox.setProcessEnvironment(env);
        openbox.start("openbox", {"--sm-disable", "--config-file", KIOLAN_OPENBOX_CONFIG, "--startup",
                                  "touch " + folder.file("openbox.ready")});
        ASSERT_TRUE(eventually([this] { return QFile::exists(folder.file("openbox.ready")); }, 20000));
    }

    void start_kiolan() {
        kiolan.setProcessEnvironment(display.environment());
        kiolan.setWorkingDirectory(folder.path());
        kiolan.start(KIOLAN_BINARY_DIR "/kiolan", {});
        ASSERT_TRUE(kiolan.waitForStarted());
    }

    // The probe run with the visitor's authorization: its one line.
    QString as_visitor(const QStringList &arguments) const {
        QProcess run;
        QProcessEnvironment env = display.environment();
        env.insert("XAUTHORITY", folder.file("visitor.auth"));
        run.setProcessEnvironment(env);
        run.start(probe, arguments);
        run.waitForFinished(10000);
        return QString::fromLatin1(run.readAllStandardOutput()).trimmed();
    }

    // Whether the full-screen visitor login shows; under openbox the client's
    // windows sit inside openbox's frames, hence the whole tree.
    bool login_shows() const {
        static const QRegularExpression login("\"Kiolan\": \\(.*\\)\\s+1280x1024\\+");
        return login.match(display.windows()).hasMatch();
    }

    QString window_id(const QString &title) const {
        return QString::fromLatin1(display.run("xdotool", {"search", "--name", title}).split('\n').first());
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display{{"-screen", "0", "1280x1024x24"}, true};
    QProcess openbox;
    QProcess kiolan;
};

TEST_F(VisitorDisplayTest, TheVisitorsProgramsWorkButNeverReachTheClientAndAreCutOffAtTheEnd) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_openbox();
    start_kiolan();
    ASSERT_TRUE(eventually([this] { return login_shows(); }, 30000)) << display.windows().toStdString();
    display.run("xdotool", {"type", "--delay", "30", "cmartin"});
    display.run("xdotool", {"key", "Tab"});
    display.run("xdotool", {"type", "--delay", "30", "secret"});
    display.run("xdotool", {"key", "Return"});
    ASSERT_TRUE(eventually([this] { return !window_id(strip_title).isEmpty(); }, 15000));

    // The visitor's terminal opens its window.
    EXPECT_TRUE(eventually([this] { return display.windows().contains("\"visiteur-terminal\""); }, 20000))
        << display.windows().toStdString();
    ASSERT_TRUE(eventually([this] { return QFile::exists(folder.file("visitor.auth")); }, 5000));

    // Nothing of the client's is within the visitor's reach.
    const QString strip = window_id(strip_title);
    EXPECT_EQ(as_visitor({"type", strip}), "refused");
    EXPECT_EQ(as_visitor({"kill", strip}), "refused");
    EXPECT_EQ(kiolan.state(), QProcess::Running);

    // Keys typed now are seen by a program with the client's authority, not by the visitor's.
    QProcess trusted_probe;
    trusted_probe.setProcessEnvironment(display.environment());
    trusted_probe.start(probe, {"keymap", "3"});
    ASSERT_TRUE(trusted_probe.waitForStarted());
    QThread::msleep(300);
    display.run("xdotool", {"type", "--delay", "50", "secret"});
    trusted_probe.waitForFinished(10000);
    EXPECT_TRUE(trusted_probe.readAllStandardOutput().contains("key seen"));

    // The session's end (its row closed by the staff's web application) cuts
    // the visitor's programs off the display, though they still run.
    db.exec("UPDATE tab_resa SET status_resa = 1");
    ASSERT_TRUE(eventually([this] { return login_shows(); }, 30000))
        << display.windows().toStdString()
        << db.value("SELECT status_resa FROM tab_resa").toString().toStdString();
    EXPECT_TRUE(eventually([this] { return read_text(folder.file("keymap.out")).contains("lost"); }, 10000))
        << read_text(folder.file("keymap.out")).toStdString();
    EXPECT_FALSE(read_text(folder.file("keymap.out")).contains("key seen"));
    EXPECT_EQ(as_visitor({"connect"}), "refused");
    EXPECT_TRUE(eventually([this] { return !display.windows().contains("\"visiteur-terminal\""); }, 10000));
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

} // namespace
