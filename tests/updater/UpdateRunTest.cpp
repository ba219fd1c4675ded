/*
 * Checks a whole update with both ZIP writers and two forms of removal list, the client-stopping
 * step tick by tick, and an update without a removal list. Each test publishes a 1.4.0 archive
 * through UpdaterFixture and runs the updater. It then compares the client's folder with
 * updated_files, and the reported positions and statuses with step_texts.
 */
#include "tests/support/CaseLabelName.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/ClientStopper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// One status per step, for positions 1 to 13 in order; after a successful update the whole list
// must equal statuses.
const QStringList step_texts{
    "Ouverture de l'application",
    "Téléchargement de la mise à jour",
    "Fin du téléchargement",
    "Décompression du dossier de mise à jour",
    "Décompression du dossier de mise à jour",
    "Décompression du dossier de mise à jour",
    "Sauvegarde de la précédente version en cours ...",
    "Sauvegarde réussie",
    "Mise à jour en cours ...",
    "Mise à jour réussie",
    "Suppression sauvegarde ...",
    "Relance de Kiolan ...",
    "Fermeture de l'application de mise à jour ...",
};

// The client's folder once 1.4.0 is installed over it, for a list that
// retires old.txt and lib/old.so.
QMap<QString, QByteArray> updated_files() {
    // A value of "/" marks a folder, as client_files reports one. old.txt and lib/old.so are
    // absent, and the empty folder must come through with nothing in it.
    return {
        {"kiolan", "#!/bin/sh\nexec sleep 60\n"},
        {"bin", "/"},
        {"bin/tool.sh", "#!/bin/sh\necho tool\n"},
        {"share", "/"},
        {"share/notes", "/"},
        {"share/notes/lisezmoi.txt", "Nouveautés de la 1.4.0\n"},
        {"keep.txt", "version 1.4.0\n"},
        {"empty", "/"},
        {"lib", "/"},
        {"lib/keep.so", "kept library\n"},
    };
}

struct WholeUpdateCase {
    const char *label;
    ZipWriter writer;
    // The content of the removal list; the two rows differ in line endings, blank lines and the
    // final line break.
    const char *removal_list;
};

void PrintTo(const WholeUpdateCase &c, std::ostream *os) {
    *os << c.label;
}

class WholeUpdateTest : public UpdaterFixture, public ::testing::WithParamInterface<WholeUpdateCase> {};

TEST_P(WholeUpdateTest, StopsTheClientReplacesItsFilesAndStartsItAgain) {
    const WholeUpdateCase c = GetParam();
    QProcess &client = start_client();
    const QByteArray archive = make_archive(c.writer, new_version(c.removal_list));
    ASSERT_FALSE(archive.isEmpty());
    publish_update(archive);

    ASSERT_TRUE(run_update());

    EXPECT_TRUE(has_ended(client)) << "the running client was not stopped";
    EXPECT_EQ(client_files(), updated_files());
    EXPECT_TRUE(QFileInfo(folder.file("kiolan")).isExecutable());
    EXPECT_TRUE(QFileInfo(folder.file("bin/tool.sh")).isExecutable());
    EXPECT_FALSE(QFileInfo(folder.file("keep.txt")).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(folder.file("updates/oldkiolan")));
    EXPECT_TRUE(QFileInfo(folder.file("updates")).isDir());
    // The extraction folder is removed once its files are copied.
    EXPECT_FALSE(QFileInfo::exists(run->extraction_folder()));
    EXPECT_FALSE(QFileInfo::exists(folder.file("Updater.txt")));
    EXPECT_EQ(client_started, true);
    // The client is started once, by its absolute path in the client's folder.
    EXPECT_EQ(fake.programs.started, QStringList{app_dir() + "kiolan"});
    // In the updater's working folder, the client's (here also the programs' folder).
    EXPECT_EQ(fake.programs.folders, QStringList{QDir::currentPath()});

    EXPECT_EQ(positions, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(statuses, step_texts);
    EXPECT_EQ(window.reason(), "");
    // Once the update is done, the window may be closed and no longer stays on top, unlike during
    // the scan in the next test.
    EXPECT_TRUE(window.close_allowed());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

INSTANTIATE_TEST_SUITE_P(Archives, WholeUpdateTest,
                         ::testing::Values(WholeUpdateCase{"zip tool, list without a final line break",
                                                           ZipWriter::zip_tool, "old.txt\nlib/old.so"},
                                           WholeUpdateCase{"python zipfile, CR LF list with blank lines",
                                                           ZipWriter::python_zipfile,
                                                           "old.txt\r\n\r\nlib/old.so\r\n"}),
                         CaseLabelName());

using StopStepTest = UpdaterFixture;

TEST_F(StopStepTest, ARunningClientIsEndedAndTheScanRepeatsUntilNoneIsLeft) {
    QProcess &first = start_client();
    publish_update(make_archive(ZipWriter::zip_tool, new_version("old.txt\n")));
    run->start();
    // Runs up to step 5, where running clients are looked for, and stops there so that the ticks
    // can be driven by hand.
    ASSERT_TRUE(run_until_client_scan());
    EXPECT_EQ(window.position(), 5);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // close() is refused while the update runs.
    EXPECT_FALSE(window.close()) << "a person closed the window during the update";
    EXPECT_EQ(client_files()["old.txt"], "retired\n");

    // Each tick ends the clients it finds; a tick that ended one leaves the stopper running for
    // another scan.
    run->client_stopper().tick();
    EXPECT_TRUE(has_ended(first));
    EXPECT_TRUE(run->client_stopper().is_running());

    // Another client came up meanwhile: the next scan ends it too.
    QProcess &second = start_client();
    run->client_stopper().tick();
    EXPECT_TRUE(has_ended(second));
    EXPECT_TRUE(run->client_stopper().is_running());
    EXPECT_EQ(window.position(), 5);
    EXPECT_EQ(client_files()["old.txt"], "retired\n") << "the backup began with a client running";

    // This tick finds no client, so the stopper stops and the run moves on to step 6.
    run->client_stopper().tick();
    EXPECT_FALSE(run->client_stopper().is_running());
    EXPECT_EQ(window.position(), 6);
    ASSERT_TRUE(run_to_end());
    EXPECT_FALSE(client_files().contains("old.txt"));
}

TEST_F(StopStepTest, OnlyTheClientOfTheUpdatedFolderIsEnded) {
    const QTemporaryDir elsewhere;
    SleepingCopies other_clients(elsewhere.path());
    QProcess &other = other_clients.start("kiolan");
    QProcess &client = start_client();
    ClientStopper stopper(fake.processes);
    // Only the copy started in app_dir is counted and ended; the copy with the same name elsewhere
    // keeps running.
    EXPECT_EQ(stopper.stop_running_client(app_dir()), 1);
    EXPECT_TRUE(has_ended(client));
    EXPECT_TRUE(is_running(other));
}

using NoListTest = UpdaterFixture;

TEST_F(NoListTest, WithoutAListNothingIsRemovedAndTheNewFilesAreStillCopied) {
    // With no removal list, old.txt and lib/old.so keep their contents while every new file is
    // still installed.
    publish_update(make_archive(ZipWriter::zip_tool, new_version()));
    ASSERT_TRUE(run_update());
    QMap<QString, QByteArray> expected = updated_files();
    expected["old.txt"] = "retired\n";
    expected["lib/old.so"] = "retired library\n";
    EXPECT_EQ(client_files(), expected);
    EXPECT_EQ(client_started, true);
}

} // namespace
