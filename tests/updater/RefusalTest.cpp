/*
 * Checks the cases where the updater gives up and leaves the client as it was. NoUpdateTest breaks
 * one condition of the hand-over file or of the server's description, and expects the run to
 * report only step 13, remove the hand-over file, make no updates folder and keep its window
 * hidden. RefusedUpdateTest publishes a good 1.4.0 update and then spoils the archive, its
 * signature, its removal list or the client's folder; it expects steps 12 and 13 last, the client
 * never stopped and nothing written outside the client's folder. EndlessDescriptionTest checks
 * that a description that never ends is cut off.
 */
#include "tests/support/CaseLabelName.h"
#include "tests/updater/UpdaterFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// The updater ends before touching anything: the client goes on running its
// version, its folder is as it was, and the window was never shown; the
// reason is there for the log.
enum class NoUpdate {
    // Updater.txt is deleted before the run; its reason is the only one expected to name the file.
    no_hand_over,
    empty_hand_over,
    other_hand_over_header,
    relative_client_folder,
    same_version,
    no_description,
    description_is_a_web_page,
    description_over_the_limit,
};

// One row of the NoUpdateTest table: label names the instance, situation picks the change made by
// prepare, and reason is matched as a prefix of window.reason().
struct NoUpdateCase {
    const char *label;
    NoUpdate situation;
    const char *reason; // the start of the reason given
};

// Google Test prints a parameter through this overload, so a failing case is shown by its label
// rather than by its raw bytes.
void PrintTo(const NoUpdateCase &c, std::ostream *os) {
    *os << c.label;
}

class NoUpdateTest : public UpdaterFixture, public ::testing::WithParamInterface<NoUpdateCase> {
protected:
    // Applies one change on top of the setup made by the test body, which has already published a
    // good 1.4.0 archive, so each case differs from an update that would succeed by that change
    // alone.
    void prepare(NoUpdate situation) {
        switch (situation) {
        case NoUpdate::no_hand_over:
            QFile::remove(folder.file("Updater.txt"));
            break;
        case NoUpdate::empty_hand_over:
            // resize(0) truncates the existing hand-over file to zero bytes and leaves it in
            // place.
            QFile(folder.file("Updater.txt")).resize(0);
            break;
        case NoUpdate::other_hand_over_header:
            // Writes the hand-over with "[update]" as its header instead of the "[updater]" that
            // the endless test passes to write_hand_over.
            write_hand_over("[update]");
            break;
        case NoUpdate::relative_client_folder: {
            QFile file(folder.file("Updater.txt"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray content = file.readAll();
            file.close();
            // Swaps the absolute AppDir for the relative "poste/" and keeps every other line as
            // the fixture wrote it; the file is reopened with Truncate, so no tail of the longer
            // original content is left behind.
            content.replace("AppDir=" + app_dir().toUtf8(), "AppDir=poste/");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
            break;
        }
        case NoUpdate::same_version:
            // 1.3.0 is the version the hand-over reports, so there is nothing newer to install.
            server->publish("kiolan/update.txt", description("1.3.0"));
            break;
        case NoUpdate::no_description:
            // The description's address then has nothing behind it, so its download fails.
            server->withdraw("kiolan/update.txt");
            break;
        case NoUpdate::description_is_a_web_page:
            // The body contains 1.4.0, but not in the [update] form of a description.
            server->publish("kiolan/update.txt", "<!DOCTYPE html>\n<html>1.4.0</html>\n");
            break;
        case NoUpdate::description_over_the_limit:
            // A valid description, made longer than 64 KiB by its ignored line.
            server->publish("kiolan/update.txt", "[update]\r\nPublished=" + QByteArray(64 * 1024, 'x') +
                                                     "\r\nVersion=1.4.0\r\nArchive=kiolan-1.4.0.zip\r\n");
            break;
        }
    }
};

TEST_P(NoUpdateTest, EndsWithoutTouchingTheClient) {
    publish_update(make_archive(ZipWriter::zip_tool, new_version("old.txt\n")));
    prepare(GetParam().situation);

    run_update_leaving_the_client_alone();

    // The hand-over file is gone in every case, so it is consumed even when nothing is installed.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Updater.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("updates")));
    EXPECT_FALSE(window.isVisible());
    // Only the closing step is reported, so no download, scan or backup step began.
    EXPECT_EQ(positions, QList<int>{13});
    // When the prefix does not match, the whole reason is printed.
    EXPECT_TRUE(window.reason().startsWith(GetParam().reason)) << window.reason().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Preparation, NoUpdateTest,
    ::testing::Values(
        NoUpdateCase{"no hand-over file", NoUpdate::no_hand_over,
                     "Aucune mise à jour demandée : Updater.txt"},
        NoUpdateCase{"empty hand-over file", NoUpdate::empty_hand_over, "Aucune mise à jour demandée"},
        NoUpdateCase{"hand-over file with another header", NoUpdate::other_hand_over_header,
                     "Aucune mise à jour demandée"},
        NoUpdateCase{"hand-over file naming a relative folder", NoUpdate::relative_client_folder,
                     "Aucune mise à jour demandée"},
        NoUpdateCase{"same version on the server", NoUpdate::same_version, "Version 1.3.0 déjà installée"},
        NoUpdateCase{"no description on the server", NoUpdate::no_description,
                     "Description de la mise à jour impossible à télécharger : http://"},
        NoUpdateCase{"description that is a web page", NoUpdate::description_is_a_web_page,
                     "Description de la mise à jour invalide : http://"},
        NoUpdateCase{"description over 64 KiB", NoUpdate::description_over_the_limit,
                     "Description de la mise à jour impossible à télécharger"}),
    CaseLabelName());

// The update is offered, but what comes is not installed: the reason is shown,
// and the client goes on running its version.
enum class Refused {
    tampered_archive,
    missing_signature,
    signature_of_another_key,
    no_key_configured,
    archive_over_the_limit,
    entry_climbing_out,
    absolute_entry,
    absolute_link_by_zip_tool,
    link_climbing_out,
    entry_below_a_link,
    list_naming_a_parent_file,
    list_naming_an_absolute_file,
    client_folder_has_a_file_where_the_update_has_a_folder,
    client_folder_has_a_link_where_the_update_has_a_folder,
};

// status is the status expected just before the last one, and reason is a prefix of
// window.reason(); both come from the table below.
struct RefusedCase {
    const char *label;
    Refused situation;
    const char *status;
    const char *reason; // the start of the reason shown
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.label;
}

class RefusedUpdateTest : public UpdaterFixture, public ::testing::WithParamInterface<RefusedCase> {
protected:
    // Takes entries by value and returns it with extra appended, so calls can nest, as in
    // entry_below_a_link, without changing the caller's list.
    std::vector<ArchiveEntry> with(std::vector<ArchiveEntry> entries, const ArchiveEntry &extra) {
        entries.push_back(extra);
        return entries;
    }

    void prepare(Refused situation) {
        // Every case starts from this good update being published. A case that replaces only one
        // file, as tampered_archive does with the archive, keeps the rest of the good update.
        const QByteArray good = make_archive(ZipWriter::zip_tool, new_version("old.txt\n"));
        publish_update(good);
        switch (situation) {
        case Refused::tampered_archive: {
            QByteArray tampered = good;
            // Flips the lowest bit of the middle byte: the archive keeps its size but no longer
            // matches the signature published for good.
            tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
            server->publish("kiolan/kiolan-1.4.0.zip", tampered);
            break;
        }
        case Refused::missing_signature:
            server->withdraw("kiolan/kiolan-1.4.0.zip.sig");
            break;
        case Refused::signature_of_another_key:
            server->publish("kiolan/kiolan-1.4.0.zip.sig",
                            signature_of(good, generate_signing_keys()->private_key_pem));
            break;
        case Refused::no_key_configured:
            // With the public key cleared, the refusal must name the missing key rather than a bad
            // signature.
            fake.platform().settings.update_public_key.clear();
            break;
        case Refused::archive_over_the_limit: {
            fake.platform().settings.archive_max_mib = 1;
            // Random bytes do not compress: the archive stays over 1 MiB.
            QList<quint32> noise_words(3 * 128 * 1024);
            // 3 * 128 * 1024 words of 4 bytes make 1,572,864 bytes (1.5 MiB), which is over the 1
            // MiB limit set above; the fixed seed gives the same bytes on every run.
            QRandomGenerator(42).fillRange(noise_words.data(), noise_words.size());
            const QByteArray noise(reinterpret_cast<const char *>(noise_words.constData()),
                                   noise_words.size() * qsizetype(sizeof(quint32)));
            publish_update(
                make_archive(ZipWriter::zip_tool, with(new_version(), file_entry("big.bin", noise))));
            break;
        }
        case Refused::entry_climbing_out:
            // Only python_zipfile keeps this name. Resolved from the extraction folder,
            // share/../../escape.txt lands one level above it, which is the path the test body
            // checks last.
            publish_update(make_archive(ZipWriter::python_zipfile,
                                        with(new_version(), file_entry("share/../../escape.txt", "out\n"))));
            break;
        case Refused::absolute_entry:
            // An absolute name inside outside, which the zip tool could not store.
            publish_update(
                make_archive(ZipWriter::python_zipfile,
                             with(new_version(), file_entry(outside.filePath("escape.txt"), "out\n"))));
            break;
        case Refused::absolute_link_by_zip_tool:
            // With -y, the zip tool stores share/outside as a link whose target is outside's
            // absolute path.
            publish_update(
                make_archive(ZipWriter::zip_tool,
                             with(new_version(), link_entry("share/outside", outside.path().toUtf8()))));
            break;
        case Refused::link_climbing_out:
            // From share/notes, ../../.. climbs three levels, which is one level above the
            // extraction folder.
            publish_update(make_archive(ZipWriter::python_zipfile,
                                        with(new_version(), link_entry("share/notes/up", "../../.."))));
            break;
        case Refused::entry_below_a_link:
            // "share/up" leads to the client's folder, so "share/up/escape" would be
            // made there, two levels above which its target points.
            publish_update(make_archive(ZipWriter::python_zipfile,
                                        with(with(new_version(), link_entry("share/up", "..")),
                                             link_entry("share/up/escape", "../../victim"))));
            break;
        case Refused::list_naming_a_parent_file:
            // The reason names ../x, so lines that follow a valid one are checked too.
            publish_update(make_archive(ZipWriter::zip_tool, new_version("old.txt\n../x\n")));
            break;
        case Refused::list_naming_an_absolute_file:
            publish_update(
                make_archive(ZipWriter::python_zipfile, new_version(outside.filePath("victim").toUtf8())));
            break;
        case Refused::client_folder_has_a_file_where_the_update_has_a_folder: {
            // A plain file named bin stands where the update brings its bin folder.
            QFile file(folder.file("bin"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a folder\n");
            break;
        }
        case Refused::client_folder_has_a_link_where_the_update_has_a_folder:
            // share becomes a link to outside, so the update's share/notes written through it
            // would land outside the client's folder.
            ASSERT_TRUE(QFile::link(outside.path(), folder.file("share")));
            break;
        }
    }

    // A folder apart from the client's, removed with the test object; the escape targets and
    // victim are placed here.
    QTemporaryDir outside;
};

TEST_P(RefusedUpdateTest, NothingIsInstalledAndTheReasonIsShown) {
    const RefusedCase c = GetParam();
    {
        // victim is written before prepare so that every case can later check that no entry, link
        // or list line reached it; the inner block closes the file before the run.
        QFile victim(outside.filePath("victim"));
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("outside\n");
    }
    prepare(c.situation);

    run_update_leaving_the_client_alone();

    // value() gives an empty string when there are fewer than two statuses, so a short list fails
    // the comparison instead of being read out of range.
    EXPECT_EQ(statuses.value(statuses.size() - 2), c.status);
    EXPECT_EQ(positions.mid(positions.size() - 2), QList<int>({12, 13}));
    EXPECT_TRUE(window.reason().startsWith(c.reason)) << window.reason().toStdString();
    // Step 6 follows the end of the client scan, as StopStepTest shows, so its absence means the
    // client was never stopped.
    EXPECT_FALSE(positions.contains(6)) << "the client was stopped";
    // No backup of the running version was made.
    EXPECT_FALSE(QFileInfo::exists(folder.file("updates/oldkiolan")));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath("escape.txt")));
    // This is where share/../../escape.txt would land if it were extracted as named.
    EXPECT_FALSE(QFileInfo::exists(run->extraction_folder() + "../escape.txt"));
    QFile victim(outside.filePath("victim"));
    EXPECT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "outside\n");
}

// Status texts: download_error covers refusals made while fetching or unpacking, and impossible is
// used only by the two client-folder cases.
constexpr const char *download_error = "Erreur de téléchargement";
constexpr const char *impossible = "Mise à jour impossible";

INSTANTIATE_TEST_SUITE_P(
    Archives, RefusedUpdateTest,
    ::testing::Values(RefusedCase{"tampered archive", Refused::tampered_archive, download_error,
                                  "Signature de l'archive invalide"},
                      RefusedCase{"missing signature", Refused::missing_signature, download_error,
                                  "Signature de l'archive introuvable"},
                      RefusedCase{"signature of another key", Refused::signature_of_another_key,
                                  download_error, "Signature de l'archive invalide"},
                      RefusedCase{"no key configured", Refused::no_key_configured, download_error,
                                  "Aucune clé de vérification"},
                      RefusedCase{"archive over the limit", Refused::archive_over_the_limit, download_error,
                                  "Archive de plus de 1 Mio refusée"},
                      RefusedCase{"entry climbing out", Refused::entry_climbing_out, download_error,
                                  "Chemin refusé dans l'archive : share/../../escape.txt"},
                      RefusedCase{"absolute entry", Refused::absolute_entry, download_error,
                                  "Chemin refusé dans l'archive : /"},
                      RefusedCase{"absolute link by the zip tool", Refused::absolute_link_by_zip_tool,
                                  download_error, "Lien refusé dans l'archive : share/outside"},
                      RefusedCase{"link climbing out", Refused::link_climbing_out, download_error,
                                  "Lien refusé dans l'archive : share/notes/up"},
                      RefusedCase{"entry below a link", Refused::entry_below_a_link, download_error,
                                  "Chemin refusé dans l'archive : share/up/escape"},
                      RefusedCase{"list naming a parent's file", Refused::list_naming_a_parent_file,
                                  download_error, "Nom refusé dans removemaj.txt : ../x"},
                      RefusedCase{"list naming an absolute file", Refused::list_naming_an_absolute_file,
                                  download_error, "Nom refusé dans removemaj.txt : /"},
                      RefusedCase{"client folder with a file where the update has a folder",
                                  Refused::client_folder_has_a_file_where_the_update_has_a_folder, impossible,
                                  "/"},
                      RefusedCase{"client folder with a link where the update has a folder",
                                  Refused::client_folder_has_a_link_where_the_update_has_a_folder, impossible,
                                  "/"}),
    CaseLabelName());

using EndlessDescriptionTest = UpdaterFixture;

// The server never ends its answer, so the updater must stop reading on its own.
TEST_F(EndlessDescriptionTest, StopsAtTheLimitAndEndsWithoutTouchingTheClient) {
    LoopbackHttpServer endless(LoopbackHttpServer::Answers::endless);
    ASSERT_TRUE(endless.running());
    fake.platform().settings.download_timeout = 30;
    // Points the updater at the endless server, with 1.3.0 as the installed version.
    write_hand_over("[updater]", "1.3.0", endless.url("kiolan/update.txt"));

    run_update_leaving_the_client_alone();

    const auto sent = endless.bytes_sent_before_hang_up();
    ASSERT_TRUE(sent);
    // What loopback's socket buffers hold beyond the 64 KiB taken; an answer
    // read to its time-out would be gigabytes.
    EXPECT_LT(*sent, 64 * 1024 * 1024);
}

} // namespace
