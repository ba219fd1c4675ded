/*
 * Runs the built relevo program as its own process in a temporary client folder, next to a running
 * client copy named kiolan, and then checks the folder, that client and relevo's standard error.
 * One loopback server and one signing key pair are made per suite and shared by every test. SetUp
 * copies relevo and writes kiolan.ini with the public key and Updater.txt pointing at the server.
 * publish signs an archive and publishes it with its description before run_relevo starts the
 * program.
 */
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SleepingCopies.h"
#include "tests/updater/UpdateArchive.h"
#include "updater/ArchiveSignature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// relevo as the client starts it: the real program, without arguments, in a
// client's folder holding its kiolan.ini and hand-over file, against an update
// server on loopback. Each step pauses a second, so a run takes a while.
class RelevoProgramTest : public ::testing::Test {
protected:
    // Made once per suite; SetUp checks both, so a failure here shows up in every test.
    static void SetUpTestSuite() {
        server = new LoopbackHttpServer;
        keys = generate_signing_keys();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->running());
        ASSERT_TRUE(keys);
        // Readable by every account, as an installed program's folder is.
        ASSERT_TRUE(QFile::setPermissions(
            folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // KIOLAN_BINARY_DIR is the build folder given at compile time; relevo is copied so that it
        // runs from inside the client's folder.
        ASSERT_TRUE(QFile::copy(KIOLAN_BINARY_DIR "/relevo", folder.filePath("relevo")));
        // The public key goes base64 encoded under [update].
        write("kiolan.ini", "[update]\nsigning_public_key=" + keys->public_key.toBase64() + "\n");
        // CR LF lines; AppDir ends with a slash, and downloads go to the updates/ folder inside
        // it.
        write("Updater.txt", "[updater]\r\nAppDir=" + app_dir().toUtf8() +
                                 "\r\nAutorName=Kiolan developers\r\nCollectivityName=Kiolan\r\n"
                                 "ApplicationName=Kiolan\r\nApplicationVersion=1.3.0\r\nDownloadsFolder=" +
                                 app_dir().toUtf8() + "updates/\r\nURL=" +
                                 server->url("kiolan/update.txt").toUtf8() + "\r\n[/updater]");
    }

    // Ends with a slash, as the message checked in the unwritable-folder test does.
    QString app_dir() const { return folder.path() + "/"; }

    void write(const QString &name, const QByteArray &content) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Others may read the file, so relevo started as another account in the root case can
        // still read kiolan.ini and the hand-over.
        file.setPermissions(file.permissions() | QFile::ReadOther);
    }

    static void publish(const std::vector<ArchiveEntry> &entries) {
        const QByteArray archive = make_archive(ZipWriter::zip_tool, entries);
        ASSERT_FALSE(archive.isEmpty());
        // The archive is written to a file because sign_file signs a path; scratch and the file
        // are removed when publish returns, after the signature has been taken.
        const QTemporaryDir scratch;
        QFile file(scratch.filePath("a.zip"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archive);
        file.close();
        server->publish("kiolan/kiolan-1.4.0.zip", archive);
        server->publish("kiolan/kiolan-1.4.0.zip.sig", *sign_file(file.fileName(), keys->private_key_pem));
        server->publish("kiolan/update.txt",
                        "[update]\r\nPublished=2026-03-02\r\nVersion=1.4.0\r\nArchive=kiolan-1.4.0.zip\r\n");
    }

    // Runs relevo in the client's folder, through runner when given; its
    // standard error once it has ended.
    QString run_relevo(const QStringList &runner = {}) {
        QProcess relevo;
        relevo.setWorkingDirectory(folder.path());
        // runner, when given, is a program followed by its arguments, and relevo's path is
        // appended after them, so takeFirst picks the program to start.
        QStringList command = runner;
        command << folder.filePath("relevo");
        relevo.start(command.takeFirst(), command);
        // The limit is two minutes, because each step pauses a second.
        EXPECT_TRUE(relevo.waitForFinished(120000));
        EXPECT_EQ(relevo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(relevo.exitCode(), 0);
        return QString::fromLocal8Bit(relevo.readAllStandardError());
    }

    QByteArray read(const QString &name) const {
        QFile file(folder.filePath(name));
        // Empty when the file is missing or cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Shared by every test of the suite and set in SetUpTestSuite.
    static inline LoopbackHttpServer *server = nullptr;
    static inline std::optional<SigningKeys> keys;
    QTemporaryDir folder;
    // Declared after folder, so it is built with folder's path and destroyed before folder.
    SleepingCopies clients{folder.path()};
};

TEST_F(RelevoProgramTest, InstallsTheUpdateAndStartsTheNewClientFromItsFolder) {
    QProcess &client = clients.start("kiolan");
    // The new kiolan is a script that writes its working folder to restarted.txt; removemaj.txt
    // retires old.txt.
    publish({file_entry("kiolan", "#!/bin/sh\npwd > restarted.txt\n", true),
             file_entry("removemaj.txt", "old.txt"), file_entry("notes/lisezmoi.txt", "1.4.0\n")});
    // old.txt exists before the run, so its removal can be seen.
    write("old.txt", "retired\n");

    const QString errors = run_relevo();

    EXPECT_FALSE(errors.contains("relevo:")) << errors.toStdString();
    // The old client has ended, either already or within 5 seconds.
    EXPECT_TRUE(client.state() == QProcess::NotRunning || client.waitForFinished(5000));
    EXPECT_FALSE(QFile::exists(folder.filePath("old.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("Updater.txt")));
    EXPECT_EQ(read("notes/lisezmoi.txt"), "1.4.0\n");
    // The new client was started in the client's folder.
    QTRY_VERIFY_WITH_TIMEOUT(!read("restarted.txt").isEmpty(), 10000);
    // pwd's output, with its line break, must equal the folder's canonical path.
    EXPECT_EQ(read("restarted.txt"), QDir(folder.path()).canonicalPath().toUtf8() + "\n");
}

// Nothing to install: the hand-over is taken all the same, and the log says why relevo ended.
TEST_F(RelevoProgramTest, TheSameVersionEndsItSayingWhy) {
    QProcess &client = clients.start("kiolan");
    server->publish("kiolan/update.txt",
                    "[update]\r\nPublished=2026-03-02\r\nVersion=1.3.0\r\nArchive=kiolan-1.3.0.zip\r\n");

    const QString errors = run_relevo();

    EXPECT_TRUE(errors.contains("relevo: Version 1.3.0 déjà installée : rien à mettre à jour"))
        << errors.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("Updater.txt")));
    EXPECT_EQ(client.state(), QProcess::Running);
}

TEST_F(RelevoProgramTest, AClientFolderThisAccountCannotWriteIsLeftAloneWithTheReasonShown) {
    QProcess &client = clients.start("kiolan");
    publish({file_entry("kiolan", "#!/bin/sh\npwd > restarted.txt\n", true)});
    const QByteArray installed = read("kiolan");
    QStringList runner;
    if (::geteuid() == 0) {
        // Root writes everywhere: the client's folder stays root's, as a
        // packaged install's, and relevo runs as an account without rights to it.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv is needed to run relevo as another account";
        // relevo runs as user and group 65534 with no extra groups.
        runner = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else {
        // Without root, removing the folder's write bit is enough to keep relevo out.
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    }

    const QString errors = run_relevo(runner);
    // Write permission is given back so that the QTemporaryDir can remove the folder.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(
        errors.contains(QString("relevo: Le dossier %1 n'est pas modifiable par ce compte").arg(app_dir())))
        << errors.toStdString();
    EXPECT_EQ(client.state(), QProcess::Running);
    // waitForFinished(0) returning false confirms the client is still running.
    EXPECT_FALSE(client.waitForFinished(0));
    // kiolan keeps its old bytes, and no new client ran.
    EXPECT_EQ(read("kiolan"), installed);
    EXPECT_FALSE(QFile::exists(folder.filePath("restarted.txt")));
}

} // namespace
