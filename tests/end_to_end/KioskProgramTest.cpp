// The real kiolan program on a real X display (Xvfb): from the waiting window
// to the login screen that fits the workstation, with the real configuration
// files, network adapters and database.
#include "client/database/ConfigFiles.h"
#include "client/database/NetworkIdentity.h"
#include "platform/Network.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// An Xvfb server of the test's own, on a display number it picks itself among
// the free ones and writes to its standard output; by default one 1280 x 1024 screen.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QStringList &screens = {"-screen", "0", "1280x1024x24"}) {
        server_.start("Xvfb", QStringList{"-displayfd", "1", "-nolisten", "tcp"} + screens);
        const QDeadlineTimer deadline(10000);
        while (!server_.canReadLine() && server_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            ;
        number_ = QString::fromLatin1(server_.readLine()).trimmed();
    }
    ~VirtualDisplay() {
        server_.kill();
        server_.waitForFinished();
    }
    bool ready() const { return !number_.isEmpty(); }
    QString name() const { return ":" + number_; }

    // Titles and geometries of the top-level windows of an X screen, as xwininfo lists them.
    QString windows(int screen = 0) const {
        QProcess xwininfo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name() + "." + QString::number(screen));
        env.insert("LC_ALL", "C.UTF-8"); // titles in UTF-8 whatever the caller's locale
        xwininfo.setProcessEnvironment(env);
        xwininfo.start("xwininfo", {"-root", "-children"});
        xwininfo.waitForFinished(5000);
        return QString::fromUtf8(xwininfo.readAllStandardOutput());
    }

    // Waits until a window titled title shows (or, with present false, is
    // gone) with the geometry "WxH+X+Y".
    bool wait_for_window(const QString &title, const QString &geometry, int milliseconds, bool present = true,
                         int screen = 0) const {
        const QRegularExpression line("\"" + QRegularExpression::escape(title) + "\".*\\s" +
                                      QRegularExpression::escape(geometry) + "\\s");
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            if (line.match(windows(screen)).hasMatch() == present)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Runs an X tool (xdotool, xev...) on this display; its standard output.
    QByteArray run(const QString &program, const QStringList &arguments) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        tool.waitForFinished(5000);
        return tool.readAllStandardOutput();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name());
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

private:
    QString number_;
    QProcess server_;
};

class KioskProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear_tables();
        db.exec("INSERT INTO tab_config (id_espace, nom_espace, activation_forfait) VALUES (1, 'Espace "
                "test', 0)");
        db.exec("INSERT INTO tab_salle (id_salle, nom_salle, id_espace) VALUES (1, 'Salle 1', 1)");
        db.exec("INSERT INTO tab_config_logiciel (page_inscription_logiciel) VALUES (1)");
        folder.bind_test_database();
        folder.write_connection_mode();
    }

    void TearDown() override {
        kiolan.kill();
        kiolan.waitForFinished();
    }

    void start_kiolan() {
        kiolan.setProcessEnvironment(display().environment());
        kiolan.setWorkingDirectory(folder.path());
        kiolan.start(KIOLAN_BINARY_DIR "/kiolan", {});
        ASSERT_TRUE(kiolan.waitForStarted());
    }

    // This machine's first adapter bound to computer 1, a visitor workstation;
    // false when it has none to bind by.
    bool bind_this_machine() {
        const platform::LinuxNetwork network;
        QString mac;
        adapter_mac_text(network, 0, mac);
        if (mac.isEmpty())
            return false;
        db.exec(
            QString("INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                    "configurer_kiolan_computer, adresse_mac_computer) VALUES (1, 'Poste 1', 1, 1, 1, '%1')")
                .arg(mac));
        write_mac_config(mac);
        return true;
    }

    virtual const VirtualDisplay &display() const { return one_screen; }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay one_screen;
    QProcess kiolan;
};

TEST_F(KioskProgramTest, BoundWorkstationGoesFromTheWaitingWindowToTheFullScreenVisitorLogin) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";

    start_kiolan();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "900x400+190+312", 10000))
        << display.windows().toStdString();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000)) << display.windows().toStdString();
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

TEST_F(KioskProgramTest, UnboundWorkstationAsksForAStaffLoginToSetItUp) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    start_kiolan();
    EXPECT_TRUE(display.wait_for_window("Kiolan - Paramétrage", "950x600+165+209", 20000))
        << display.windows().toStdString();
}

// The locked login holds the keyboard: keys meant for another window of the
// desktop (here xev's, which prints what it receives) do not reach it.
TEST_F(KioskProgramTest, LockedLoginKeepsKeysFromOtherWindows) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    QProcess xev;
    xev.setProcessEnvironment(display.environment());
    xev.start("xev", {"-geometry", "200x200+20+20", "-event", "keyboard"});
    ASSERT_TRUE(xev.waitForStarted());
    QByteArray xev_window;
    for (int attempt = 0; attempt < 50 && xev_window.isEmpty(); ++attempt) {
        QThread::msleep(100);
        xev_window = display.run("xdotool", {"search", "--name", "Event Tester"}).split('\n').first();
    }
    ASSERT_FALSE(xev_window.isEmpty());
    const auto keys_reaching_xev = [&] {
        display.run("xdotool", {"windowfocus", "--sync", QString::fromLatin1(xev_window)});
        display.run("xdotool", {"key", "ctrl+alt+t"});
        QByteArray seen;
        while (xev.waitForReadyRead(500))
            seen += xev.readAllStandardOutput();
        return seen.count("KeyPress");
    };
    ASSERT_GT(keys_reaching_xev(), 0) << "xev must see keys while nothing holds the keyboard";

    start_kiolan();
    ASSERT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000)) << display.windows().toStdString();
    QThread::msleep(500);
    EXPECT_EQ(keys_reaching_xev(), 0);
    xev.kill();
    xev.waitForFinished();
}

// Two screens: the login covers the first, a plain cover the second; during a
// session only the counter strip is left.
class TwoScreenKioskTest : public KioskProgramTest {
protected:
    const VirtualDisplay &display() const override { return two_screens; }
    VirtualDisplay two_screens{{"-screen", "0", "1280x1024x24", "-screen", "1", "1024x768x24"}};
};

TEST_F(TwoScreenKioskTest, EveryScreenIsCoveredWhileTheLoginIsUp) {
    ASSERT_TRUE(two_screens.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    db.exec(QString("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
                    "(5, 'cmartin', MD5('secret'), 1)"));

    start_kiolan();
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan", "1280x1024+0+0", 20000))
        << two_screens.windows().toStdString();
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan", "1024x768+0+0", 5000, true, 1))
        << two_screens.windows(1).toStdString();

    // The keyboard is the login's: typed keys go to its login field.
    two_screens.run("xdotool", {"type", "--delay", "30", "cmartin"});
    two_screens.run("xdotool", {"key", "Tab"});
    two_screens.run("xdotool", {"type", "--delay", "30", "secret"});
    two_screens.run("xdotool", {"key", "Return"});
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan - Compteur Temps", "319x200+961+0", 10000))
        << two_screens.windows().toStdString();
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan", "1024x768+0+0", 5000, false, 1))
        << two_screens.windows(1).toStdString();
}

} // namespace
