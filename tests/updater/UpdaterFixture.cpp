/*
 * Sets up an update scenario for each test and drives the updater's run to its end. A suite-wide
 * loopback server and signing key pair are shared by all tests. Each test gets a fresh client
 * folder, hand-over file, `UpdateRun` and window. Tests publish an archive with `publish_update`,
 * then call `run_update` or the `run_until_client_scan`/`run_to_end` pair, which pump the Qt event
 * loop until the run reports `finished`. `client_started`, `positions` and `statuses` record what
 * the run signalled, and `client_files` snapshots the folder for comparison.
 */
#include "tests/updater/UpdaterFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "updater/ClientFolder.h"

namespace {

// Bound of the wait for a run: every pause is 0, but downloads and copies are real.
constexpr int run_limit_ms = 60000;

// Creates missing parent folders first. A file that cannot be opened is silently left unwritten.
void write(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

// Runs once per suite, so the server and keys are shared by every test and must be reset per test
// where it matters.
void UpdaterFixture::SetUpTestSuite() {
    server = new LoopbackHttpServer;
    keys = generate_signing_keys();
}

void UpdaterFixture::TearDownTestSuite() {
    delete server;
    server = nullptr;
}

// The settings are filled before the run is constructed. The signal connections are made after it
// exists, so every emission of the test is recorded.
void UpdaterFixture::SetUp() {
    ASSERT_TRUE(server->running()) << "python3 -m http.server did not come up";
    ASSERT_TRUE(keys);
    // Removes a description an earlier test published on the shared server, so each test starts
    // with no update offered.
    server->withdraw("kiolan/update.txt");
    fake.platform().settings.update_public_key = keys->public_key;
    fake.platform().settings.archive_download_timeout = 30;
    install_client();
    write_hand_over();
    run = std::make_unique<UpdateRun>(fake.platform(), window, 0);
    // `client_started` stays empty until `finished`; the run loops below stop on it.
    QObject::connect(run.get(), &UpdateRun::finished, [this](bool started) { client_started = started; });
    QObject::connect(&window, &UpdateWindow::step_shown, [this](int position, const QString &status) {
        positions << position;
        statuses << status;
    });
}

void UpdaterFixture::install_client() {
    // A copy of sleep, so `start_client` can launch a real process named "kiolan" that stays up.
    QFile::copy("/bin/sleep", folder.file("kiolan"));
    write(folder.file("old.txt"), "retired\n");
    write(folder.file("lib/old.so"), "retired library\n");
    write(folder.file("keep.txt"), "version 1.3.0\n");
    write(folder.file("lib/keep.so"), "kept library\n");
}

void UpdaterFixture::write_hand_over(const QByteArray &first_line, const QByteArray &version,
                                     const QString &url) {
    // Lines end in CRLF. Since `app_dir` ends in "/", downloads go to "<folder>/updates/", which
    // `client_files` leaves out.
    write(folder.file("Updater.txt"), first_line + "\r\nAppDir=" + app_dir().toUtf8() +
                                          "\r\nAutorName=Kiolan developers\r\nCollectivityName=Kiolan\r\n"
                                          "ApplicationName=Kiolan\r\nApplicationVersion=" +
                                          version + "\r\nDownloadsFolder=" + app_dir().toUtf8() +
                                          "updates/\r\nURL=" + url.toUtf8() + "\r\n[/updater]");
}

QByteArray UpdaterFixture::description(const QByteArray &version, const QByteArray &archive) {
    return "[update]\r\nPublished=2026-03-02\r\nVersion=" + version + "\r\nArchive=" + archive + "\r\n";
}

void UpdaterFixture::publish_update(const QByteArray &archive) {
    server->publish("kiolan/kiolan-1.4.0.zip", archive);
    // Signs the exact archive bytes with the suite's private key, the pair of the public key
    // `SetUp` puts in the settings.
    server->publish("kiolan/kiolan-1.4.0.zip.sig", signature_of(archive, keys->private_key_pem));
    server->publish("kiolan/update.txt", description("1.4.0"));
}

QByteArray UpdaterFixture::signature_of(const QByteArray &archive, const QByteArray &private_key_pem) {
    // `sign_file` works on a path, so the bytes go to a scratch folder removed on return. A failed
    // signing yields an empty signature.
    const QTemporaryDir scratch;
    write(scratch.filePath("archive.zip"), archive);
    return sign_file(scratch.filePath("archive.zip"), private_key_pem).value_or(QByteArray());
}

std::vector<ArchiveEntry> UpdaterFixture::new_version(const QByteArray &removal_list) {
    std::vector<ArchiveEntry> entries{
        file_entry("kiolan", "#!/bin/sh\nexec sleep 60\n", true),
        file_entry("bin/tool.sh", "#!/bin/sh\necho tool\n", true),
        file_entry("share/notes/lisezmoi.txt", "Nouveautés de la 1.4.0\n"),
        file_entry("keep.txt", "version 1.4.0\n"),
        folder_entry("empty/"),
    };
    // Null and empty differ: the default `QByteArray()` adds no removal list, while an empty but
    // non-null list adds an empty removemaj.txt.
    if (!removal_list.isNull())
        entries.push_back(file_entry("removemaj.txt", removal_list));
    return entries;
}

bool UpdaterFixture::run_until_client_scan() {
    const QDeadlineTimer deadline(run_limit_ms);
    // Stops when the run has finished, when the stop step is running, or after 60 s. Each pass
    // handles events for at most 50 ms.
    while (!client_started && !run->client_stopper().is_running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // False when the run finished or timed out before reaching the stop step.
    return run->client_stopper().is_running();
}

bool UpdaterFixture::run_to_end() {
    const QDeadlineTimer deadline(run_limit_ms);
    while (!client_started && !deadline.hasExpired()) {
        // Calls `tick()` on the stop step while it is running, so a run whose client scan waits
        // keeps going until it finishes.
        if (run->client_stopper().is_running())
            run->client_stopper().tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // True once `finished` was emitted, whether or not it started a client; false only on timeout.
    return client_started.has_value();
}

bool UpdaterFixture::run_update() {
    run->start();
    return run_to_end();
}

void UpdaterFixture::run_update_leaving_the_client_alone() {
    // The client is started and its folder snapshotted before the run, so any change made by the
    // run shows in the comparison.
    QProcess &client = start_client();
    const auto before = client_files();
    ASSERT_TRUE(run_update());
    EXPECT_EQ(client_started, false);
    EXPECT_TRUE(is_running(client));
    EXPECT_EQ(client_files(), before);
    EXPECT_TRUE(fake.programs.started.isEmpty());
}

QMap<QString, QByteArray> UpdaterFixture::client_files() const {
    QMap<QString, QByteArray> files;
    for (const QString &name : tree_entries(app_dir())) {
        // Skips the hand-over file and the downloads folder, which the run itself writes.
        if (name == "Updater.txt" || name == "updates" || name.startsWith("updates/"))
            continue;
        const QFileInfo info(folder.file(name));
        // Checked before `isDir`, since `QFileInfo` follows links and would report a link to a
        // folder as a folder.
        if (info.isSymLink()) {
            files[name] = "-> " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            files[name] = "/";
        } else {
            QFile file(info.filePath());
            files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        }
    }
    return files;
}

bool UpdaterFixture::is_running(QProcess &process) {
    // `waitForFinished(0)` also collects an exit that Qt has not yet noticed, so a process that
    // just died is not reported as running.
    return process.state() == QProcess::Running && !process.waitForFinished(0);
}

bool UpdaterFixture::has_ended(QProcess &process) {
    // Waits up to 5 s for a process still marked running.
    return process.state() == QProcess::NotRunning || process.waitForFinished(5000);
}
