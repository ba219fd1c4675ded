#include "client/update/UpdateCheck.h"
#include "client/database/DatabaseWorker.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/WaitingScreen.h"
#include "client/update/UpdaterFileWriter.h"
#include "platform/CommandWorker.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace {

constexpr const char *description_path = "kiolan/update.txt";

// A client on its waiting screen, on a workstation whose database answers and
// whose update server (kiolan.ini's) is a real HTTP server on loopback. The
// workstation has no MAC file, so the start-up that ends the waiting screen
// leads to the set-up login.
class UpdateCheckFixture : public KioskFixture {
protected:
    static void SetUpTestSuite() { server = new LoopbackHttpServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->running()) << "python3 -m http.server did not come up";
        server->withdraw(description_path);
        fake.platform().settings.download_timeout = 1;
        fake.platform().settings.update_server = server->host();
        KioskFixture::SetUp();
        QDir().mkpath(folder.file("updates"));
        // The fixture stopped the check that the client began on its waiting screen.
        part_of<UpdateCheck>(*kiosk).begin();
    }

    // The hand-over file the running client gives relevo, on the fixture's update server.
    static QByteArray hand_over() {
        return *updater_file_bytes(client_updater_file(client_app_dir(), client_version(), server->host()));
    }

    static QByteArray description(const QByteArray &version, const QByteArray &first_line = "[update]") {
        return first_line + "\r\nDate=2026-03-02\r\nVersion=" + version + "\r\nArchive=kiolan-" + version +
               ".zip\r\n";
    }

    void write_hand_over(const QByteArray &content) {
        QFile file(folder.file(updater_file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray hand_over_file() const {
        QFile file(folder.file(updater_file_name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One tick of the waiting screen, and whatever it asked of the worker.
    void tick() {
        part_of<UpdateCheck>(*kiosk).tick();
        settle();
    }

    UpdateCheck &check() { return part_of<UpdateCheck>(*kiosk); }
    int progress() { return part_of<WaitingScreen>(*kiosk).progress(); }
    bool waiting_screen_up() {
        return visible_screens() == QStringList{"Fenetre_patiente"} && check().is_running();
    }

    static QString relevo() { return client_app_dir() + "relevo"; }

    static inline LoopbackHttpServer *server = nullptr;
};

enum class Server { serving, closed_port, silent };

struct UpdateCase {
    const char *label;
    const char *offered_version; // nullptr: the server has no description
    const char *description_first_line;
    Server server;
    bool updates_folder;
    bool update;
};

void PrintTo(const UpdateCase &c, std::ostream *os) {
    *os << c.label;
}

class UpdateCheckTest : public UpdateCheckFixture, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateCheckTest, ComparesTheVersionsAndTheWaitingScreenGoesOn) {
    const UpdateCase c = GetParam();
    QTcpServer silent; // listens, and never answers
    if (c.server != Server::serving) {
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        fake.platform().settings.update_server = QString("127.0.0.1:%1").arg(silent.serverPort());
        if (c.server == Server::closed_port)
            silent.close();
    }
    if (c.offered_version)
        server->publish(description_path, description(c.offered_version, c.description_first_line));
    if (!c.updates_folder)
        QDir(folder.file("updates")).removeRecursively();

    tick();
    EXPECT_FALSE(QFile::exists(folder.file("updates/update.txt")));
    EXPECT_TRUE(waiting_screen_up());
    // Written for relevo only when it is to start.
    EXPECT_EQ(QFile::exists(folder.file(updater_file_name)), c.update);

    tick();
    EXPECT_EQ(fake.programs.started, c.update ? QStringList{relevo()} : QStringList{});
    EXPECT_EQ(progress(), 14);
    EXPECT_TRUE(waiting_screen_up());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
}

// The running client's version is the project's, 1.3.0.
INSTANTIATE_TEST_SUITE_P(
    HandOver, UpdateCheckTest,
    ::testing::Values(
        UpdateCase{"same version", "1.3.0", "[update]", Server::serving, true, false},
        UpdateCase{"server version with a trailing space", "1.3.0 ", "[update]", Server::serving, true, true},
        UpdateCase{"lower server version", "1.2.9", "[update]", Server::serving, true, true},
        UpdateCase{"higher server version", "1.4.0", "[update]", Server::serving, true, true},
        UpdateCase{"versions differing in letter case", "1.3.0-RC", "[update]", Server::serving, true, true},
        UpdateCase{"versions differing in a byte that is not UTF-8", "1.3.0\xE9", "[update]", Server::serving,
                   true, true},
        UpdateCase{"description header in capitals", "1.4.0", "[UPDATE]", Server::serving, true, true},
        UpdateCase{"description that is a web page", "1.4.0", "<!DOCTYPE html>", Server::serving, true,
                   false},
        UpdateCase{"no description on the server", nullptr, "", Server::serving, true, false},
        UpdateCase{"server unreachable", "1.4.0", "[update]", Server::closed_port, true, false},
        UpdateCase{"server silent", "1.4.0", "[update]", Server::silent, true, false},
        UpdateCase{"no downloads folder", "1.4.0", "[update]", Server::serving, false, false}),
    CaseLabelName());

using WaitingScreenTest = UpdateCheckFixture;

TEST_F(WaitingScreenTest, WithoutUpdateAndWithTheDatabaseUpItEndsOnTheThirdTick) {
    server->publish(description_path, description("1.3.0"));
    tick();
    EXPECT_EQ(progress(), 1);
    EXPECT_TRUE(waiting_screen_up());
    tick();
    EXPECT_EQ(progress(), 14);
    EXPECT_TRUE(waiting_screen_up());
    tick();
    EXPECT_FALSE(check().is_running());
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Paramétrage");
    EXPECT_TRUE(fake.programs.started.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.file(updater_file_name)));
}

// A hand-over file that an earlier client left (relevo never started, or one
// of an older version) is none of the check's business: the client compares
// its own version, and leaves the file as it is.
TEST_F(WaitingScreenTest, AHandOverFileLeftBehindIsNotRead) {
    QByteArray left = hand_over();
    left.replace("\r\nApplicationVersion=" + client_version().toUtf8() + "\r\n",
                 "\r\nApplicationVersion=1.2.0\r\n");
    write_hand_over(left);
    server->publish(description_path, description(client_version().toUtf8()));
    tick();
    tick();
    EXPECT_TRUE(fake.programs.started.isEmpty());
    EXPECT_EQ(hand_over_file(), left);
}

TEST_F(WaitingScreenTest, WithoutTheDatabaseItRunsToTheFifteenthTick) {
    point_at_closed_port();
    for (int tick_number = 1; tick_number <= 14; ++tick_number) {
        tick();
        ASSERT_EQ(progress(), tick_number);
        ASSERT_TRUE(waiting_screen_up()) << "tick " << tick_number;
    }
    tick();
    EXPECT_FALSE(check().is_running());
    EXPECT_EQ(progress(), 15);
    // The start-up found no database: the set-up screen, with its retry.
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(running_timers(), QStringList{"Timer6"});
}

TEST_F(WaitingScreenTest, TheBarMovesOnWhileTheUpdateServerKeepsSilent) {
    QTcpServer silent; // listens, and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    fake.platform().settings.update_server = QString("127.0.0.1:%1").arg(silent.serverPort());
    server->publish(description_path, description("1.4.0"));

    // The download runs on the command worker, beside the database's queue;
    // the ticks meanwhile only move the bar.
    for (int tick_number = 1; tick_number <= 3; ++tick_number)
        check().tick();
    EXPECT_EQ(progress(), 3);
    EXPECT_EQ(part_of<platform::CommandWorker>(*kiosk).pending(), 1);
    EXPECT_EQ(part_of<DatabaseWorker>(*kiosk).pending(), 0);

    settle();
    EXPECT_TRUE(waiting_screen_up());
    // Checked, with nothing offered: the next even tick probes the database.
    tick();
    EXPECT_EQ(progress(), 14);
    EXPECT_TRUE(fake.programs.started.isEmpty());
}

TEST_F(WaitingScreenTest, AnEndlessDescriptionStopsAtTheLimit) {
    LoopbackHttpServer endless(LoopbackHttpServer::Answers::endless);
    ASSERT_TRUE(endless.running());
    fake.platform().settings.download_timeout = 30;
    fake.platform().settings.update_server = endless.host();

    tick();

    EXPECT_FALSE(QFile::exists(folder.file("updates/update.txt")));
    const auto sent = endless.bytes_sent_before_hang_up();
    ASSERT_TRUE(sent);
    // What loopback's socket buffers hold beyond the 64 KiB taken; an answer
    // read to its time-out would be gigabytes.
    EXPECT_LT(*sent, 64 * 1024 * 1024);
    EXPECT_TRUE(waiting_screen_up());
    // Checked, with nothing offered.
    tick();
    EXPECT_EQ(progress(), 14);
    EXPECT_TRUE(fake.programs.started.isEmpty());
}

class UpdaterStartTest : public UpdateCheckFixture, public ::testing::WithParamInterface<bool> {};

// One hand-over per update: the file is written once, before relevo starts,
// and the start-up that follows (a visitor workstation's) writes none.
TEST_P(UpdaterStartTest, StartsTheUpdaterOnTheSecondTickAndTheStartUpOneTickLater) {
    fake.programs.succeed = GetParam();
    bind_workstation(1);
    server->publish(description_path, description("1.4.0"));
    tick();
    EXPECT_TRUE(fake.programs.started.isEmpty());
    EXPECT_EQ(hand_over_file(), hand_over());
    tick();
    EXPECT_EQ(fake.programs.started, QStringList{relevo()});
    // In the client's working folder, where the hand-over file is.
    EXPECT_EQ(fake.programs.folders, QStringList{QDir::currentPath()});
    EXPECT_EQ(progress(), 14);
    EXPECT_TRUE(waiting_screen_up());
    // relevo takes the file first thing.
    ASSERT_TRUE(QFile::remove(folder.file(updater_file_name)));
    tick();
    EXPECT_FALSE(check().is_running());
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan");
    EXPECT_FALSE(QFile::exists(folder.file(updater_file_name)));
    // Started once, and whether it started or not, nothing is reported.
    EXPECT_EQ(fake.programs.started.size(), 1);
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Starter, UpdaterStartTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "updater_starts" : "updater_cannot_start");
                         });

} // namespace
