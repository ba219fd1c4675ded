// The real kiolan program starting where the speech service or the sound
// server is not there yet, or takes the connection and never answers: the
// waiting window comes up at once and the login as soon as the database has
// answered, whatever they do.
#include "tests/support/CaseLabelName.h"
#include "tests/support/RealProgram.h"
#include "tests/support/SilentUnixSocket.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Service {
    // A speech-dispatcher at SPEECHD_ADDRESS that takes the connection and never answers.
    silent_at_speechd_address,
    // The same where the library looks without SPEECHD_ADDRESS: the session's runtime folder.
    silent_in_runtime_folder,
    // No speech-dispatcher runs, and the library cannot start one.
    none_and_no_autospawn,
    // A sound server that takes the connection and never answers.
    silent_sound_server,
};

struct ServiceCase {
    const char *label;
    Service service;
};

void PrintTo(const ServiceCase &c, std::ostream *os) {
    *os << c.label;
}

// Bounds far below what a wait on the speech service costs (13 s where the
// library starts speech-dispatcher, for ever where it never answers), with room
// for a loaded machine: the waiting window comes within a second of an idle
// start (bench/ holds such figures), the login after the waiting screen's
// three ticks and the look-ups.
constexpr int waiting_window_ms = 5000;
constexpr int login_ms = 15000;

class SpeechServiceStartTest : public ::testing::TestWithParam<ServiceCase> {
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

    // The program's environment for the case, with the socket that stands for the silent service.
    QProcessEnvironment environment(Service service) {
        QProcessEnvironment env = display.environment();
        env.remove("SPEECHD_ADDRESS");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // Were the library to start a speech-dispatcher of its own, it could not.
        env.insert("SPEECHD_CMD", runtime.filePath("no-speech-dispatcher"));
        switch (service) {
        case Service::silent_at_speechd_address:
            silent = std::make_unique<SilentUnixSocket>(sockets.filePath("speechd.sock"));
            env.insert("SPEECHD_ADDRESS", "unix_socket:" + sockets.filePath("speechd.sock"));
            break;
        case Service::silent_in_runtime_folder:
            silent = std::make_unique<SilentUnixSocket>(runtime.filePath("speech-dispatcher/speechd.sock"));
            break;
        case Service::none_and_no_autospawn:
            break;
        case Service::silent_sound_server:
            silent = std::make_unique<SilentUnixSocket>(sockets.filePath("pulse.sock"));
            env.insert("PULSE_SERVER", "unix:" + sockets.filePath("pulse.sock"));
            break;
        }
        return env;
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    QTemporaryDir runtime;
    QTemporaryDir sockets;
    std::unique_ptr<SilentUnixSocket> silent;
    QProcess kiolan;
};

TEST_P(SpeechServiceStartTest, TheLockComesUpWithoutWaitingForIt) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    const QProcessEnvironment env = environment(GetParam().service);
    ASSERT_TRUE(!silent || silent->listening());

    ASSERT_TRUE(start_kiolan(kiolan, env, folder.path()));
    EXPECT_TRUE(display.wait_for_window("Kiolan", "900x400+190+312", waiting_window_ms))
        << display.windows().toStdString();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", login_ms))
        << display.windows().toStdString();
    EXPECT_EQ(kiolan.state(), QProcess::Running);
    // The client did reach the silent service, and is still held there.
    EXPECT_TRUE(!silent || silent->accepted() >= 1);
}

INSTANTIATE_TEST_SUITE_P(
    Services, SpeechServiceStartTest,
    ::testing::Values(ServiceCase{"silent speech service at its address", Service::silent_at_speechd_address},
                      ServiceCase{"silent speech service in the runtime folder",
                                  Service::silent_in_runtime_folder},
                      ServiceCase{"no speech service and none can start", Service::none_and_no_autospawn},
                      ServiceCase{"silent sound server", Service::silent_sound_server}),
    CaseLabelName());

} // namespace
