#pragma once

#include "tests/support/FakePlatform.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SleepingCopies.h"
#include "tests/support/WorkingFolder.h"
#include "tests/updater/UpdateArchive.h"
#include "updater/ArchiveSignature.h"
#include "updater/UpdateRun.h"
#include "updater/UpdateWindow.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A client's folder (the working folder) holding an installed client, its
// hand-over file for version 1.3.0, and an update server on loopback that
// offers 1.4.0, signed with the key the workstation's settings name. The
// updater runs in the test process on the platform's real downloads and
// process table; the program it starts at the end is recorded.
class UpdaterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The folder of the installed client: "kiolan" (a copy of sleep), "old.txt",
    // "lib/old.so", "keep.txt" and "lib/keep.so".
    void install_client();
    QProcess &start_client() { return clients.start("kiolan"); }

    QString app_dir() const { return folder.path() + "/"; }
    static QString description_url() { return server->url("kiolan/update.txt"); }
    // The hand-over file as the client writes it, with its first line and version replaced.
    void write_hand_over(const QByteArray &first_line = "[updater]", const QByteArray &version = "1.3.0",
                         const QString &url = description_url());
    static QByteArray description(const QByteArray &version, const QByteArray &archive = "kiolan-1.4.0.zip");
    // Publishes the description of 1.4.0 and the archive with its signature.
    static void publish_update(const QByteArray &archive);
    static QByteArray signature_of(const QByteArray &archive, const QByteArray &private_key_pem);

    // The new version's files: "kiolan" (executable), "bin/tool.sh" (executable),
    // "share/notes/lisezmoi.txt", "keep.txt" and an empty folder "empty/".
    static std::vector<ArchiveEntry> new_version(const QByteArray &removal_list = QByteArray());

    // Runs the updater to its end, scanning for the client whenever its stop
    // step waits; false when it did not end within a bounded while.
    bool run_update();
    // Runs the updater with the client running, and checks that it ended
    // without starting a client, leaving the client running and its folder as it was.
    void run_update_leaving_the_client_alone();
    // Runs the updater until its stop step scans for the client.
    bool run_until_client_scan();
    bool run_to_end();

    // The client's folder, path by path: a file's content, "-> target" for a
    // link, "/" for a folder; the hand-over file and the downloads folder left out.
    QMap<QString, QByteArray> client_files() const;

    static bool is_running(QProcess &process);
    // Whether the process has ended, or ends within a bounded while.
    static bool has_ended(QProcess &process);

    static inline LoopbackHttpServer *server = nullptr;
    static inline std::optional<SigningKeys> keys;

    WorkingFolder folder;
    FakePlatform fake;
    UpdateWindow window;
    SleepingCopies clients{folder.path()};
    std::unique_ptr<UpdateRun> run;
    std::optional<bool> client_started; // once the run has finished
    QList<int> positions;
    QStringList statuses;
};
