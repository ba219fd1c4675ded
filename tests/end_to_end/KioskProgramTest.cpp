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
// the free ones and writes to its standard output.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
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

    // Titles and geometries of the top-level windows, as xwininfo lists them.
    QString windows() const {
        QProcess xwininfo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name());
        env.insert("LC_ALL", "C.UTF-8"); // titles in UTF-8 whatever the caller's locale
        xwininfo.setProcessEnvironment(env);
        xwininfo.start("xwininfo", {"-root", "-children"});
        xwininfo.waitForFinished(5000);
        return QString::fromUtf8(xwininfo.readAllStandardOutput());
    }

    // Waits until a window titled title shows with the geometry "WxH+X+Y".
    bool wait_for_window(const QString &title, const QString &geometry, int milliseconds) const {
        const QRegularExpression line("\"" + QRegularExpression::escape(title) + "\".*\\s" +
                                      QRegularExpression::escape(geometry) + "\\s");
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            if (line.match(windows()).hasMatch())
                return true;
            QThread::msleep(100);
        }
        return false;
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
    }

    void TearDown() override {
        kiolan.kill();
        kiolan.waitForFinished();
    }

    void start_kiolan() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.name());
        env.remove("QT_QPA_PLATFORM");
        kiolan.setProcessEnvironment(env);
        kiolan.setWorkingDirectory(folder.path());
        kiolan.start(KIOLAN_BINARY_DIR "/kiolan", {});
        ASSERT_TRUE(kiolan.waitForStarted());
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    QProcess kiolan;
};

TEST_F(KioskProgramTest, BoundWorkstationGoesFromTheWaitingWindowToTheFullScreenVisitorLogin) {
    ASSERT_TRUE(display.ready());
    const platform::LinuxNetwork network;
    QString mac;
    adapter_mac_text(network, 0, mac);
    if (mac.isEmpty())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    db.exec(QString("INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                    "configurer_kiolan_computer, adresse_mac_computer) VALUES (1, 'Poste 1', 1, 1, 1, '%1')")
                .arg(mac));
    write_mac_config(mac);

    start_kiolan();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "900x400+190+312", 10000))
        << display.windows().toStdString();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000)) << display.windows().toStdString();
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

TEST_F(KioskProgramTest, UnboundWorkstationAsksForAStaffLoginToSetItUp) {
    ASSERT_TRUE(display.ready());
    start_kiolan();
    EXPECT_TRUE(display.wait_for_window("Kiolan - Paramétrage", "950x600+165+209", 20000))
        << display.windows().toStdString();
}

} // namespace
