/*
 * Tests the updater's folder operations: stays_inside and link_stays_inside decide which archive
 * names and link targets remain within the client folder, and backup_replaced_files,
 * install_update_files and restore_backup are run in that order on a real folder while a lowered
 * file size limit makes one copy fail partway. remove_tree is checked to delete links without
 * following them. FileSizeLimit lowers RLIMIT_FSIZE for its scope and restores it, with the
 * SIGXFSZ handler, when it is destroyed.
 */
#include "updater/ClientFolder.h"
#include "tests/support/CaseLabelName.h"
#include "updater/ConfinedPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

struct NameCase {
    const char *label;
    const char *name;
    bool inside;
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.label;
}

class StaysInsideTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(StaysInsideTest, ConfinesANameToItsFolder) {
    EXPECT_EQ(stays_inside(GetParam().name), GetParam().inside);
}

// A name is accepted when it names something below the folder and never uses "..", even when it
// would come back ("lib/../kiolan" is refused); absolute names, the empty name and "./", the
// folder itself, are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, StaysInsideTest,
    ::testing::Values(NameCase{"file", "kiolan", true}, NameCase{"subfolder", "lib/a.so", true},
                      NameCase{"folder entry", "lib/", true},
                      NameCase{"dot components", "./lib/./a.so", true}, NameCase{"parent", "../x", false},
                      NameCase{"parent inside", "lib/../kiolan", false},
                      NameCase{"absolute", "/etc/passwd", false}, NameCase{"empty", "", false},
                      NameCase{"the folder itself", "./", false}),
    CaseLabelName());

struct LinkCase {
    const char *label;
    const char *link;
    const char *target;
    bool inside;
};

void PrintTo(const LinkCase &c, std::ostream *os) {
    *os << c.label;
}

class LinkStaysInsideTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkStaysInsideTest, ConfinesALinksTargetToTheFolder) {
    EXPECT_EQ(link_stays_inside(GetParam().link, GetParam().target), GetParam().inside);
}

// A target is resolved from the link's own folder: from lib/, "../kiolan" lands in the client
// folder and ".." is the folder itself, both accepted, while "../.." from lib/ and "../etc" from
// the top climb above it; absolute and empty targets are refused.
INSTANTIATE_TEST_SUITE_P(Links, LinkStaysInsideTest,
                         ::testing::Values(LinkCase{"sibling", "lib/libk.so", "libk.so.1", true},
                                           LinkCase{"up to the folder", "lib/top", "../kiolan", true},
                                           LinkCase{"the folder itself", "lib/top", "..", true},
                                           LinkCase{"above the folder", "lib/out", "../..", false},
                                           LinkCase{"above from the top", "out", "../etc", false},
                                           LinkCase{"absolute", "lib/out", "/etc", false},
                                           LinkCase{"empty", "lib/out", "", false}),
                         CaseLabelName());

// Replacing files works on a file system that may refuse a write halfway.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class ClientFolderTest : public ::testing::Test {
protected:
    void write(const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir scratch;
    // The backup folder sits inside the client folder, under updates/oldkiolan.
    const QString app_dir = scratch.filePath("poste") + "/";
    const QString extract_dir = scratch.filePath("majtemp") + "/";
    const QString backup_dir = scratch.filePath("poste/updates/oldkiolan") + "/";
};

TEST_F(ClientFolderTest, ACopyThatFailsHalfwayIsUndoneFromTheBackup) {
    write(app_dir + "kiolan", "1.3.0 client\n");
    write(app_dir + "old.txt", "retired\n");
    write(app_dir + "lib/data.bin", "1.3.0 data\n");
    write(extract_dir + "kiolan", "1.4.0 client\n");
    // 64 KiB of new data exceeds the 4096-byte limit set below, so this is the copy that fails,
    // while the much smaller kiolan fits.
    write(extract_dir + "lib/data.bin", QByteArray(64 * 1024, 'n'));

    // An empty string means success; old.txt, listed for removal, is deleted here and comes back
    // only through the backup.
    ASSERT_EQ(backup_replaced_files(app_dir, extract_dir, {"old.txt"}, backup_dir), "");
    EXPECT_FALSE(QFile::exists(app_dir + "old.txt"));
    QString problem;
    {
        // The limit holds only inside this block, so the restore below writes without it.
        const FileSizeLimit limit(4096);
        problem = install_update_files(extract_dir, app_dir);
    }
    EXPECT_EQ(problem, "Copie impossible : " + app_dir + "lib/data.bin");
    // No "data.bin.relevo-new" is left beside the file whose copy failed.
    EXPECT_FALSE(QFile::exists(app_dir + "lib/data.bin.relevo-new"));

    // The restore brings back all three 1.3.0 files, including the one removed before the install.
    ASSERT_EQ(restore_backup(backup_dir, app_dir), "");
    EXPECT_EQ(read(app_dir + "kiolan"), "1.3.0 client\n");
    EXPECT_EQ(read(app_dir + "old.txt"), "retired\n");
    EXPECT_EQ(read(app_dir + "lib/data.bin"), "1.3.0 data\n");
}

TEST_F(ClientFolderTest, RemovingATreeRemovesItsLinksNotWhatTheyPointAt) {
    write(scratch.filePath("elsewhere/precious.txt"), "keep\n");
    write(extract_dir + "a.txt", "a\n");
    // The link points at a folder outside the tree that holds a file which must survive the
    // removal.
    ASSERT_TRUE(QFile::link(scratch.filePath("elsewhere"), extract_dir + "link"));
    remove_tree(extract_dir);
    EXPECT_FALSE(QFileInfo::exists(extract_dir));
    EXPECT_EQ(read(scratch.filePath("elsewhere/precious.txt")), "keep\n");
}

} // namespace
