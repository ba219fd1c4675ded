// A client killed during a visitor session, on a real X display: the kiosk
// session's own script starts it again, and the new client takes the open
// session of its workstation back, counting on from the time already used.
#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "platform/Network.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTime>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr const char *strip_title = "Kiolan - Compteur Temps";
constexpr const char *strip_geometry = "319x200+961+0";

QString read_text(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool write_text(const QString &path, const QString &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The pid of the kiolan program that the session script runs, once it runs.
pid_t client_of(qint64 session_pid) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            const QStringList stat = read_text("/proc/" + entry + "/stat").split(' ');
            if (stat.size() > 3 && stat[1] == "(kiolan)" && stat[3].toLongLong() == session_pid)
                return static_cast<pid_t>(entry.toInt());
        }
        QThread::msleep(100);
    }
    return 0;
}

class SessionResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear_tables();
        add_espace_without_plans(db);
        db.exec("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
                "(5, 'cmartin', MD5('secret'), 1)");
        folder.bind_test_database();
        folder.write_connection_mode();
    }

    void TearDown() override {
        session.kill();
        session.waitForFinished();
        if (const pid_t client = client_of_session(); client > 0)
            ::kill(client, SIGKILL);
    }

    pid_t client_of_session() const {
        return session.state() == QProcess::NotRunning ? 0 : client_of(session.processId());
    }

    // The kiosk session's script with this build's client, and neither a
    // window manager nor screen settings, for this account and folder.
    void start_session() {
        QString script = read_text(KIOLAN_SOURCE_DIR "/packaging/kiosk/kiolan-kiosk-session.in");
        script.replace("@KIOLAN_INSTALLED_CLIENT@", KIOLAN_BINARY_DIR "/kiolan");
        script.replace("window_manager=/usr/bin/openbox", "window_manager=/bin/true");
        script.replace("xset=/usr/bin/xset", "xset=/bin/true");
        script.replace("restart_pause=2", "restart_pause=0");
        ASSERT_TRUE(write_text(folder.file("session.sh"), script));
        ASSERT_TRUE(write_text(folder.file("kiosk.conf"),
                               QString("user=%1\nfolder=%2\n").arg(account_name(), folder.path())));
        session.setProcessEnvironment(display.environment());
        session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        session.start("sh", {folder.file("session.sh"), folder.file("kiosk.conf")});
        ASSERT_TRUE(session.waitForStarted());
    }

    static QString account_name() {
        QProcess id;
        id.start("id", {"-un"});
        id.waitForFinished();
        return QString::fromLocal8Bit(id.readAllStandardOutput().trimmed());
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    QProcess session;
};

TEST_F(SessionResumeTest, AClientKilledInASessionComesBackAndCountsOnFromTheTimeUsed) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_session();
    ASSERT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 30000)) << display.windows().toStdString();
    display.run("xdotool", {"type", "--delay", "30", "cmartin"});
    display.run("xdotool", {"key", "Tab"});
    display.run("xdotool", {"type", "--delay", "30", "secret"});
    display.run("xdotool", {"key", "Return"});
    ASSERT_TRUE(display.wait_for_window(strip_title, strip_geometry, 15000))
        << display.windows().toStdString();
    const QString id_resa = db.value("SELECT id_resa FROM tab_resa WHERE status_resa = 0").toString();
    ASSERT_FALSE(id_resa.isEmpty());
    // Ten minutes used already (or since midnight, when it is earlier).
    const int now_minutes = QTime::currentTime().hour() * 60 + QTime::currentTime().minute();
    const int used_minutes = std::min(now_minutes, 10);
    db.exec(QString("UPDATE tab_resa SET debut_resa = %1 WHERE id_resa = %2")
                .arg(now_minutes - used_minutes)
                .arg(id_resa));

    const pid_t first = client_of_session();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(display.wait_for_window(strip_title, strip_geometry, 10000, false));

    // Started again by the session, the client finds the session and takes it back.
    ASSERT_TRUE(display.wait_for_window(strip_title, strip_geometry, 60000))
        << display.windows().toStdString();
    EXPECT_NE(client_of_session(), first);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tab_resa").toInt(), 1);
    EXPECT_EQ(db.value("SELECT status_resa FROM tab_resa").toInt(), 0);

    // Its end charges the time used before the kill too.
    const QString strip =
        QString::fromLatin1(display.run("xdotool", {"search", "--name", strip_title}).split('\n').first());
    display.run("xdotool", {"mousemove", "--window", strip, "159", "117", "click", "1"});
    // "Deconnexion" asks first, with the keyboard in its question: "Oui" by its key,
    // pressed again until the question has come up and the row is closed.
    const QDeadlineTimer deadline(15000);
    while (db.value("SELECT status_resa FROM tab_resa").toInt() == 0 && !deadline.hasExpired()) {
        display.run("xdotool", {"key", "alt+o"});
        QThread::msleep(500);
    }
    EXPECT_EQ(db.value("SELECT status_resa FROM tab_resa").toInt(), 1);
    EXPECT_GE(db.value("SELECT duree_resa FROM tab_resa").toInt(), used_minutes);
}

} // namespace
