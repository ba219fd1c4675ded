/*
 * Drives the client window's waiting screen tick by tick by calling Timer7Timer, against a real
 * HTTP server on loopback that holds or lacks the update description. The parameterised cases vary
 * the hand-over file, the local and offered versions, the description header, how the server
 * behaves and the downloads folder, and check that the first tick records whether an update is
 * available and the second starts relevo only then. The other tests follow the screen to its end:
 * the third tick without an update, the fifteenth without a database, and one tick after the
 * updater start whether it succeeds or not. The server is shared by the whole suite, so SetUp
 * withdraws the description before each test.
 */
#include "client/shell/Tlogiciel.h"
#include "client/update/UpdaterFile.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"
#include "tests/update_check/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QProgressBar>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char *description_path = "kiolan/update.txt";

// A freshly created client window on its waiting screen, on a workstation
// whose database answers and whose update server is a real HTTP server on
// loopback. The workstation has no MAC file, so the start-up that ends the
// waiting screen leads to the set-up login.
class UpdateCheckFixture : public ::testing::Test {
protected:
    // One server for the whole suite avoids starting Python for every case, which is why every
    // test begins by withdrawing what an earlier one published.
    static void SetUpTestSuite() { server = new LoopbackHttpServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->running()) << "python3 -m http.server did not come up";
        server->withdraw(description_path);
        // A download_timeout of 1 keeps the silent-server case from waiting long.
        fake.platform().settings.download_timeout = 1;
        folder.bind_test_database(fake.platform());
        // The downloads folder exists by default; one case removes it again.
        QDir().mkpath(folder.file("updates"));
        window = std::make_unique<Tlogiciel>(fake.platform());
        window->show();
    }

    // The hand-over file as the client writes it for version 1.3.0 against
    // host, with its first line and its version replaced.
    static QByteArray hand_over(const QString &host, const QByteArray &first_line = "[updater]",
                                const QByteArray &version = "1.3.0") {
        // The bytes before the first CRLF are replaced by first_line, so with "[UPDATER]" the file
        // starts "[UPDATER]\r\nAppDir=/opt/kiolan/...".
        QByteArray content = *updater_file_content("/opt/kiolan/", "1.3.0", host);
        content.replace(0, content.indexOf("\r\n"), first_line);
        // The version line is matched with the CRLFs around it, so only the whole
        // ApplicationVersion line changes; versions holding bytes that are not UTF-8 are spliced
        // in as raw bytes.
        content.replace("\r\nApplicationVersion=1.3.0\r\n", "\r\nApplicationVersion=" + version + "\r\n");
        return content;
    }

    // The Archive name follows the version, "kiolan-1.4.0.zip" for "1.4.0".
    static QByteArray description(const QByteArray &version, const QByteArray &first_line = "[update]") {
        return first_line + "\r\nDate=2026-03-02\r\nVersion=" + version + "\r\nArchive=kiolan-" + version +
               ".zip\r\n";
    }

    void write_hand_over(const QByteArray &content) {
        QFile file(folder.file(updater_file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // One tick of Timer7, run as the timer runs it.
    void tick() {
        // Timer7Timer is called directly instead of waiting for Timer7 to fire, so each tick
        // happens exactly when the test asks for it.
        window->run_guarded([this] { window->Timer7Timer(); });
    }

    bool waiting_screen_up() const {
        // Both must hold: the waiting frame visible and Timer7 still active.
        return window->Fenetre_patiente->isVisible() && window->Timer7->isActive();
    }

    // relevo is the program the second tick starts from the client's folder when an update is
    // available.
    static QString relevo() { return client_app_dir() + "relevo"; }

    static inline LoopbackHttpServer *server = nullptr;
    FakePlatform fake;
    WorkingFolder folder;
    std::unique_ptr<Tlogiciel> window;
};

enum class Server { serving, closed_port, silent };

struct UpdateCase {
    const char *label;
    const char *hand_over_first_line; // nullptr: no hand-over file; "": an empty one
    const char *local_version;
    const char *offered_version; // nullptr: the server has no description
    // Header written at the top of the description; unused when offered_version is null.
    const char *description_first_line;
    Server server;
    bool updates_folder;
    // The expected update_available after the first tick, 1 or 0; relevo is expected to start on
    // the second tick only when it is 1.
    unsigned update;
};

void PrintTo(const UpdateCase &c, std::ostream *os) {
    *os << c.label;
}

class UpdateCheckTest : public UpdateCheckFixture, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateCheckTest, ComparesTheVersionsAndTheWaitingScreenGoesOn) {
    const UpdateCase c = GetParam();
    QTcpServer silent; // listens, and never answers
    QString host = server->host();
    if (c.server == Server::silent) {
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        host = QString("127.0.0.1:%1").arg(silent.serverPort());
    } else if (c.server == Server::closed_port) {
        // Listening and then closing yields a port known to have no listener, so a connection to
        // it is refused at once.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        host = QString("127.0.0.1:%1").arg(silent.serverPort());
        silent.close();
    }
    // An empty hand_over_first_line writes an empty file rather than a file whose first line is
    // empty.
    if (c.hand_over_first_line)
        write_hand_over(*c.hand_over_first_line ? hand_over(host, c.hand_over_first_line, c.local_version)
                                                : "");
    if (c.offered_version)
        server->publish(description_path, description(c.offered_version, c.description_first_line));
    if (!c.updates_folder)
        QDir(folder.file("updates")).removeRecursively();

    // The first tick performs the check: update_check_done becomes 1 whatever the outcome, and no
    // copy of the description remains at updates/update.txt.
    tick();
    EXPECT_EQ(window->state.update_check_done, 1);
    EXPECT_EQ(window->state.update_available, c.update);
    EXPECT_FALSE(QFile::exists(folder.file("updates/update.txt")));
    EXPECT_TRUE(waiting_screen_up());

    // The second tick starts relevo only when an update was found and moves the bar to 14 either
    // way; no case shows a message or an error.
    tick();
    EXPECT_EQ(fake.programs.started, c.update ? QStringList{relevo()} : QStringList{});
    EXPECT_EQ(window->ProgressBar1->value(), 14);
    EXPECT_TRUE(waiting_screen_up());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
}

// The expected results show the rules: the hand-over header matches ignoring case ("[UPDATER]"
// counts, "[update]" does not), and so does the description header; versions differ whenever their
// bytes differ, by a trailing space, letter case or a byte that is not UTF-8, so a lower server
// version also counts as an update. A missing or empty hand-over file, a description that is
// absent or a web page, an unreachable or silent server and a missing downloads folder all give no
// update.
INSTANTIATE_TEST_SUITE_P(
    HandOver, UpdateCheckTest,
    ::testing::Values(
        UpdateCase{"no hand-over file", nullptr, "", "1.4.0", "[update]", Server::serving, true, 0},
        UpdateCase{"empty hand-over file", "", "", "1.4.0", "[update]", Server::serving, true, 0},
        UpdateCase{"hand-over header in capitals", "[UPDATER]", "1.3.0", "1.4.0", "[update]", Server::serving,
                   true, 1},
        UpdateCase{"another hand-over header", "[update]", "1.3.0", "1.4.0", "[update]", Server::serving,
                   true, 0},
        UpdateCase{"same version", "[updater]", "1.3.0", "1.3.0", "[update]", Server::serving, true, 0},
        UpdateCase{"server version with a trailing space", "[updater]", "1.3.0", "1.3.0 ", "[update]",
                   Server::serving, true, 1},
        UpdateCase{"lower server version", "[updater]", "1.3.0", "1.2.9", "[update]", Server::serving, true,
                   1},
        UpdateCase{"higher server version", "[updater]", "1.3.0", "1.4.0", "[update]", Server::serving, true,
                   1},
        UpdateCase{"versions differing in letter case", "[updater]", "1.3.0-rc", "1.3.0-RC", "[update]",
                   Server::serving, true, 1},
        UpdateCase{"versions differing in a byte that is not UTF-8", "[updater]", "1.3.0\xE8", "1.3.0\xE9",
                   "[update]", Server::serving, true, 1},
        UpdateCase{"same version with a byte that is not UTF-8", "[updater]", "1.3.0\xE9", "1.3.0\xE9",
                   "[update]", Server::serving, true, 0},
        UpdateCase{"description header in capitals", "[updater]", "1.3.0", "1.4.0", "[UPDATE]",
                   Server::serving, true, 1},
        UpdateCase{"description that is a web page", "[updater]", "1.3.0", "1.4.0", "<!DOCTYPE html>",
                   Server::serving, true, 0},
        UpdateCase{"no description on the server", "[updater]", "1.3.0", nullptr, "", Server::serving, true,
                   0},
        UpdateCase{"server unreachable", "[updater]", "1.3.0", "1.4.0", "[update]", Server::closed_port, true,
                   0},
        UpdateCase{"server silent", "[updater]", "1.3.0", "1.4.0", "[update]", Server::silent, true, 0},
        UpdateCase{"no downloads folder", "[updater]", "1.3.0", "1.4.0", "[update]", Server::serving, false,
                   0}),
    CaseLabelName());

using WaitingScreenTest = UpdateCheckFixture;

// The bar jumps from 1 to 14 on the second tick, so the screen ends on the third instead of
// running through its fifteen ticks.
TEST_F(WaitingScreenTest, WithoutUpdateAndWithTheDatabaseUpItEndsOnTheThirdTick) {
    write_hand_over(hand_over(server->host()));
    server->publish(description_path, description("1.3.0"));
    tick();
    EXPECT_EQ(window->ProgressBar1->value(), 1);
    EXPECT_TRUE(waiting_screen_up());
    tick();
    EXPECT_EQ(window->ProgressBar1->value(), 14);
    EXPECT_TRUE(waiting_screen_up());
    tick();
    EXPECT_FALSE(window->Fenetre_patiente->isVisible());
    EXPECT_FALSE(window->Timer7->isActive());
    EXPECT_EQ(window->state.update_ticks, 0);
    EXPECT_TRUE(window->Identification->isVisible());
    EXPECT_EQ(window->windowTitle(), "Kiolan - Paramétrage");
    EXPECT_TRUE(fake.programs.started.isEmpty());
}

TEST_F(WaitingScreenTest, WithoutTheDatabaseItRunsToTheFifteenthTick) {
    // The test server listens on 127.0.0.1 only: the rest of the loopback range refuses at once.
    const TestDatabase &sql = TestDatabase::instance();
    window->state.acces_bdd.write_db_config(sql.name(), "127.0.0.2", sql.user(), sql.password());
    for (int tick_number = 1; tick_number <= 14; ++tick_number) {
        tick();
        ASSERT_EQ(window->ProgressBar1->value(), tick_number);
        ASSERT_TRUE(waiting_screen_up()) << "tick " << tick_number;
    }
    // The fifteenth tick gives up: Timer7 stops with the bar at 15 and Timer6 is left active.
    tick();
    EXPECT_FALSE(window->Timer7->isActive());
    EXPECT_EQ(window->ProgressBar1->value(), 15);
    // The start-up found no database: the set-up screen, with its retry.
    EXPECT_TRUE(window->Parametrage->isVisible());
    EXPECT_FALSE(window->Fenetre_patiente->isVisible());
    EXPECT_TRUE(window->Timer6->isActive());
}

class UpdaterStartTest : public UpdateCheckFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdaterStartTest, StartsTheUpdaterOnTheSecondTickAndTheStartUpOneTickLater) {
    // succeed decides whether the fake platform reports the start of relevo as successful; both
    // outcomes must behave alike.
    fake.programs.succeed = GetParam();
    write_hand_over(hand_over(server->host()));
    server->publish(description_path, description("1.4.0"));
    tick();
    EXPECT_TRUE(fake.programs.started.isEmpty());
    tick();
    EXPECT_EQ(fake.programs.started, QStringList{relevo()});
    // The client's folder is recorded alongside the start of relevo.
    EXPECT_EQ(fake.programs.folders, QStringList{client_app_dir()});
    EXPECT_EQ(window->ProgressBar1->value(), 14);
    EXPECT_TRUE(waiting_screen_up());
    tick();
    EXPECT_FALSE(window->Fenetre_patiente->isVisible());
    EXPECT_FALSE(window->Timer7->isActive());
    EXPECT_TRUE(window->Identification->isVisible());
    // Started once, and whether it started or not, nothing is reported.
    EXPECT_EQ(fake.programs.started.size(), 1);
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Starter, UpdaterStartTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Named by what the parameter means, since the default names would be
                             // the indices 0 and 1.
                             return std::string(info.param ? "updater_starts" : "updater_cannot_start");
                         });

} // namespace
