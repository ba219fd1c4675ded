// The real kiolan program finding an update on a real HTTP server on
// loopback and starting the real relevo beside it: one hand-over per update.
// The client writes Updater.txt once, before relevo starts; relevo takes it
// first thing and says why it ends; the client's start-up writes no other.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class UpdateHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear_tables();
        add_espace_without_plans(db);
        folder.bind_test_database();
        folder.write_connection_mode();
    }

    void TearDown() override {
        kiolan.kill();
        kiolan.waitForFinished();
    }

    // kiolan.ini names the loopback server as the update server, and no key to
    // check an archive with: relevo stops at the archive, before touching anything.
    void point_at_update_server() {
        QFile ini(folder.file("kiolan.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[update]\nserver=" + server.host().toUtf8() + "\n");
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    LoopbackHttpServer server;
    QProcess kiolan;
};

TEST_F(UpdateHandOverTest, TheClientHandsOverOnceAndRelevoTakesIt) {
    ASSERT_TRUE(display.ready());
    ASSERT_TRUE(server.running());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    point_at_update_server();
    ASSERT_TRUE(QDir().mkpath(folder.file("updates")));
    server.publish("kiolan/update.txt",
                   "[update]\r\nPublished=2026-03-02\r\nVersion=9.9.9\r\nArchive=kiolan-9.9.9.zip\r\n");

    ASSERT_TRUE(start_kiolan(kiolan, display.environment(), folder.path()));
    // The client goes on to its login while relevo runs.
    ASSERT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000)) << display.windows().toStdString();
    // relevo writes to the client's standard error, which it inherits.
    QByteArray errors;
    EXPECT_TRUE(eventually(
        [&] {
            kiolan.waitForReadyRead(100);
            errors += kiolan.readAllStandardError();
            return errors.contains("relevo: ");
        },
        30000))
        << errors.toStdString();

    EXPECT_TRUE(errors.contains("relevo: Aucune clé de vérification des mises à jour n'est configurée"))
        << errors.toStdString();
    // Once by the client's check, once by relevo: relevo read the client's hand-over.
    EXPECT_EQ(server.requests_for("kiolan/update.txt"), 2);
    // Taken by relevo, and not written again by the client's start-up.
    EXPECT_FALSE(QFile::exists(folder.file("Updater.txt")));
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

} // namespace
