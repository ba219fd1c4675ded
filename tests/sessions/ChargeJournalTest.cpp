/*
 * Checks the on-disk journal of reservation closes against its file text: one "id minutes status"
 * line per close, the file removed once emptied, and the file kept at mode 0600. Each test builds
 * a ChargeJournal inside a fresh WorkingFolder and uses the fixture's helpers to read, write, stat
 * and list the raw file. The first half covers appending, removing from the front, strict parsing
 * of lines, and remove_first failing under a lowered file-size limit, no free descriptor or a
 * read-only folder. The second half covers the keyed rows (O and K lines) stored beside the
 * old-form closes, and remove() dropping given entries by value.
 */
#include "client/sessions/ChargeJournal.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/WorkingFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Beside ReservationClose, where GoogleTest looks for it.
void PrintTo(const ReservationClose &e, std::ostream *os) {
    *os << '{' << e.id_resa << ' ' << e.duree_resa << ' ' << static_cast<int>(e.status_resa) << '}';
}

// An entry to open prints as "open", one to close as "close", followed by its key fields, minutes
// and status as a number.
void PrintTo(const KeyedRow &e, std::ostream *os) {
    *os << '{' << (e.to_open ? "open " : "close ") << e.key.id_computer << ' ' << e.key.id_user << ' '
        << e.key.date_resa.toString(Qt::ISODate).toStdString() << ' ' << e.key.debut_resa << ' '
        << e.duree_resa << ' ' << static_cast<int>(e.status_resa) << '}';
}

namespace {

using Entries = std::vector<ReservationClose>;

// A status as the journal stores it, known to the client or not.
ReservationStatus status(int stored) {
    // A status the client does not know keeps its stored number: status(-1) is written back as -1.
    return reservation_status_of(stored);
}

// The journal under its own name in a fresh working folder.
class ChargeJournalTest : public ::testing::Test {
protected:
    QString path() const { return folder.file(ChargeJournal::file_name); }
    bool exists() const { return QFile::exists(path()); }
    // An absent or unreadable journal reads as an empty array, so the tests use exists() to tell a
    // missing file from an empty one.
    QByteArray content() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write_content(const QByteArray &text) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    // Masks st_mode with 07777 to keep only the permission bits, special bits included, and
    // returns 0 when stat fails.
    mode_t mode() const {
        struct stat status {};
        return ::stat(QFile::encodeName(path()).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
    // Hidden files are listed too, so any file left beside the journal makes the comparisons with
    // the single journal name fail.
    QStringList files() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void append_all(const Entries &entries) {
        for (const ReservationClose &entry : entries)
            ASSERT_TRUE(journal.append(entry));
    }

    WorkingFolder folder;
    // Declared after folder, so it is constructed once the folder exists and destroyed before it.
    ChargeJournal journal;
};

TEST_F(ChargeJournalTest, KeepsEntriesInTheWorkingFolderOneLineEach) {
    // 4294967295 is the largest 32-bit unsigned id, and it round-trips.
    const Entries written = {{17, 42, status(1)}, {4294967295u, 999, status(2)}, {5, 0, status(-1)}};
    append_all(written);
    EXPECT_EQ(journal.entries(), written);
    // Fields are separated by one space and every line ends in a newline, including the last.
    EXPECT_EQ(content(), "17 42 1\n4294967295 999 2\n5 0 -1\n");
    EXPECT_EQ(files(), QStringList{ChargeJournal::file_name});
}

TEST_F(ChargeJournalTest, NoJournalHasNoEntriesAndNothingToRemove) {
    EXPECT_EQ(journal.entries(), Entries());
    // Removing from an absent journal succeeds and creates no file.
    EXPECT_TRUE(journal.remove_first(2));
    EXPECT_FALSE(exists());
}

struct PermissionCase {
    const char *label;
    int mode_before; // -1: no journal yet
    // The number of entries remove_first drops before the mode is checked; 1 makes it rewrite the
    // remaining entry.
    std::size_t removed;
};

void PrintTo(const PermissionCase &c, std::ostream *os) {
    *os << c.label;
}

class JournalPermissionTest : public ChargeJournalTest,
                              public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(JournalPermissionTest, OnlyItsOwnerMayReadOrWriteIt) {
    const PermissionCase c = GetParam();
    if (c.mode_before >= 0) {
        write_content("1 10 1\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), c.mode_before), 0);
    }
    // Whatever mode the file had before, the file is left at 0600 after these appends and the
    // removal.
    append_all({{2, 20, status(1)}, {3, 30, status(1)}});
    ASSERT_TRUE(journal.remove_first(c.removed));
    ASSERT_TRUE(exists());
    EXPECT_EQ(mode(), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalPermissionTest,
                         ::testing::Values(PermissionCase{"new journal", -1, 0},
                                           PermissionCase{"journal open to all", 0666, 0},
                                           PermissionCase{"journal readable by others", 0644, 0},
                                           PermissionCase{"journal rewritten", -1, 1}),
                         CaseLabelName());

TEST_F(ChargeJournalTest, RemovingTheFirstEntriesKeepsTheOnesAppendedSince) {
    append_all({{1, 10, status(1)}, {2, 20, status(1)}, {3, 30, status(2)}, {4, 40, status(1)}});
    // Removes 1 and 2. Then, after 5 is appended, removing one more drops 3, the first entry at
    // that point, and leaves 4 and 5.
    ASSERT_TRUE(journal.remove_first(2));
    EXPECT_EQ(journal.entries(), Entries({{3, 30, status(2)}, {4, 40, status(1)}}));

    append_all({{5, 50, status(1)}});
    ASSERT_TRUE(journal.remove_first(1));
    EXPECT_EQ(journal.entries(), Entries({{4, 40, status(1)}, {5, 50, status(1)}}));
    EXPECT_EQ(content(), "4 40 1\n5 50 1\n");
    EXPECT_EQ(files(), QStringList{ChargeJournal::file_name});

    // Removing zero entries leaves the text byte for byte.
    ASSERT_TRUE(journal.remove_first(0));
    EXPECT_EQ(content(), "4 40 1\n5 50 1\n");
}

class RemoveAllTest : public ChargeJournalTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RemoveAllTest, RemovingEveryEntryRemovesTheFile) {
    append_all({{1, 10, status(1)}, {2, 20, status(1)}, {3, 30, status(1)}});
    // Any count at or beyond the three entries deletes the file rather than leaving it empty.
    ASSERT_TRUE(journal.remove_first(GetParam()));
    EXPECT_FALSE(exists());
    EXPECT_EQ(journal.entries(), Entries());
    EXPECT_TRUE(files().isEmpty());

    // Once the file is deleted, the next append creates it again.
    append_all({{4, 40, status(1)}});
    EXPECT_EQ(journal.entries(), Entries({{4, 40, status(1)}}));
}

// Exactly the entry count, one past it, and far past it.
INSTANTIATE_TEST_SUITE_P(Counts, RemoveAllTest, ::testing::Values(3, 4, 1000));

struct MalformedCase {
    const char *label;
    const char *line;
};

void PrintTo(const MalformedCase &c, std::ostream *os) {
    *os << c.label;
}

class MalformedLineTest : public ChargeJournalTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedLineTest, IsSkippedAndDroppedWhenTheJournalIsRewritten) {
    // The bad line sits between the first and second valid entries.
    write_content(QByteArray("1 60 1\n") + GetParam().line + "\n2 30 2\n3 15 1\n");
    EXPECT_EQ(journal.entries(), Entries({{1, 60, status(1)}, {2, 30, status(2)}, {3, 15, status(1)}}));

    // Only valid entries are counted, so removing one drops "1 60 1". The rewrite keeps the valid
    // entries only, so the bad line is dropped.
    ASSERT_TRUE(journal.remove_first(1));
    EXPECT_EQ(content(), "2 30 2\n3 15 1\n");
}

// A line counts only as exactly three decimal fields with single spaces between them and no sign.
// The id must fit 32 unsigned bits and the status a signed 32-bit int. A negative status such as
// -1 is accepted, but a negative id or a negative number of minutes is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedLineTest,
    ::testing::Values(MalformedCase{"empty", ""}, MalformedCase{"letters", "abc"},
                      MalformedCase{"two numbers", "3 40"}, MalformedCase{"four numbers", "3 40 1 1"},
                      MalformedCase{"two spaces", "3  40 1"}, MalformedCase{"leading space", " 3 40 1"},
                      MalformedCase{"trailing space", "3 40 1 "}, MalformedCase{"tab", "3\t40 1"},
                      MalformedCase{"carriage return", "3 40 1\r"}, MalformedCase{"plus sign", "+3 40 1"},
                      MalformedCase{"negative id", "-3 40 1"}, MalformedCase{"negative minutes", "3 -40 1"},
                      MalformedCase{"id too large", "4294967296 40 1"},
                      MalformedCase{"status too large", "3 40 2147483648"},
                      MalformedCase{"hexadecimal", "0x3 40 1"}),
    CaseLabelName());

TEST_F(ChargeJournalTest, ALineCutShortIsSkippedAndTheNextEntryStartsItsOwnLine) {
    // "2 30 1" cut while it was written.
    write_content("1 60 1\n2 3");
    // The unterminated tail "2 3" yields no entry.
    EXPECT_EQ(journal.entries(), Entries({{1, 60, status(1)}}));

    // The append writes a newline first, so "3 15 1" starts its own line. The cut text stays in
    // the file.
    append_all({{3, 15, status(1)}});
    EXPECT_EQ(journal.entries(), Entries({{1, 60, status(1)}, {3, 15, status(1)}}));
    EXPECT_EQ(content(), "1 60 1\n2 3\n3 15 1\n");
}

// A limit of the whole process lowered while the object lives.
class LoweredLimit {
public:
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise the
    // soft limit back.
    LoweredLimit(int resource, rlim_t soft) : resource_(resource) {
        ::getrlimit(resource_, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        ::setrlimit(resource_, &lowered);
    }
    ~LoweredLimit() { ::setrlimit(resource_, &saved_); }

private:
    int resource_;
    rlimit saved_{};
};

// Three ways to make remove_first fail.
enum class Obstacle { file_size_limit, no_free_descriptor, read_only_folder };

struct FailedRemoveCase {
    const char *label;
    Obstacle obstacle;
};

void PrintTo(const FailedRemoveCase &c, std::ostream *os) {
    *os << c.label;
}

class FailedRemoveTest : public ChargeJournalTest, public ::testing::WithParamInterface<FailedRemoveCase> {};

TEST_P(FailedRemoveTest, LeavesTheJournalAsItWas) {
    append_all({{1, 10, status(1)}, {2, 20, status(1)}, {3, 30, status(1)}});
    const QByteArray before = content();
    const QByteArray folder_path = QFile::encodeName(folder.path());

    bool removed = true;
    switch (GetParam().obstacle) {
    case Obstacle::file_size_limit: {
        // Writing past the limit fails with EFBIG once its signal is ignored.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        {
            // A soft limit of 0 makes any write that grows a file fail. The scope ends before the
            // signal disposition is restored.
            const LoweredLimit limit(RLIMIT_FSIZE, 0);
            removed = journal.remove_first(1);
        }
        std::signal(SIGXFSZ, previous);
        break;
    }
    case Obstacle::no_free_descriptor: {
        // open returns the lowest free descriptor, so every lower one is in use. For example, if
        // it returns 5, a limit of 5 allows only descriptors 0 to 4, which are all taken, and any
        // further open fails.
        const int lowest_free = ::open("/dev/null", O_RDONLY);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        const LoweredLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(lowest_free));
        removed = journal.remove_first(1);
        break;
    }
    case Obstacle::read_only_folder:
        // Root bypasses permission checks, so the folder's mode would not stop it.
        if (::geteuid() == 0)
            GTEST_SKIP() << "permissions do not stop root";
        // Mode 0500 keeps the folder readable and searchable, but no entry can be created, renamed
        // or removed in it.
        ASSERT_EQ(::chmod(folder_path.constData(), 0500), 0);
        removed = journal.remove_first(1);
        ASSERT_EQ(::chmod(folder_path.constData(), 0700), 0);
        break;
    }

    // Each failure is reported as false. The file's bytes, the folder's listing and the parsed
    // entries all stay as before the call.
    EXPECT_FALSE(removed);
    EXPECT_EQ(content(), before);
    EXPECT_EQ(files(), QStringList{ChargeJournal::file_name});
    EXPECT_EQ(journal.entries(), Entries({{1, 10, status(1)}, {2, 20, status(1)}, {3, 30, status(1)}}));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, FailedRemoveTest,
                         ::testing::Values(FailedRemoveCase{"file size limit", Obstacle::file_size_limit},
                                           FailedRemoveCase{"no free descriptor",
                                                            Obstacle::no_free_descriptor},
                                           FailedRemoveCase{"read-only folder", Obstacle::read_only_folder}),
                         CaseLabelName());

} // namespace

namespace {

using AllEntries = std::vector<JournalEntry>;

// One key shared by the keyed rows below.
const ReservationKey key_of_login{7, 11, QDate(2026, 3, 2), 605};

// A workstation upgraded while a session ran keeps the closes its journal
// already held, in their old form, and adds rows known by their key beside
// them; lines that are not entries of either form are passed over.
TEST_F(ChargeJournalTest, RowsKnownByTheirKeyAreKeptBesideClosesOfTheOldForm) {
    // Of the prewritten lines, only "17 42 1" parses: the first O line has an impossible date, the
    // K line lacks its status, and the last O line lacks its minutes.
    write_content("17 42 1\nO 7 11 2026-13-40 605 90\nK 7 11 2026-03-02 605 90\nO 7 11 2026-03-02 605\n");
    const KeyedRow to_open{key_of_login, 90, ReservationStatus::open, true};
    const KeyedRow to_close{key_of_login, 4, ReservationStatus::charged, false};
    ASSERT_TRUE(journal.append(to_open));
    ASSERT_TRUE(journal.append({18, 3, status(1)}));
    ASSERT_TRUE(journal.append(to_close));
    // read() returns entries of both forms in file order.
    EXPECT_EQ(journal.read(), (AllEntries{ReservationClose{17, 42, status(1)}, to_open,
                                          ReservationClose{18, 3, status(1)}, to_close}));
    // entries() returns only the old-form closes.
    EXPECT_EQ(journal.entries(), Entries({{17, 42, status(1)}, {18, 3, status(1)}}));
    // An O line stores the key and minutes without a status; a K line adds the status.
    EXPECT_TRUE(content().endsWith("O 7 11 2026-03-02 605 90\n18 3 1\nK 7 11 2026-03-02 605 4 1\n"));
}

// The entries a replay wrote are removed as they are, wherever they stand
// now: one forgotten meanwhile, or appended meanwhile, moves nothing else.
TEST_F(ChargeJournalTest, RemovingTheEntriesWrittenKeepsEveryOther) {
    const KeyedRow to_open{key_of_login, 90, ReservationStatus::open, true};
    append_all({{1, 10, status(1)}});
    ASSERT_TRUE(journal.append(to_open));
    append_all({{2, 20, status(1)}});
    // The row to open was opened and forgotten while the replay wrote the first close.
    ASSERT_TRUE(journal.remove({to_open}));
    // Entries are matched by value: to_open is already gone, so only close 1 is removed, and the
    // call still succeeds.
    ASSERT_TRUE(journal.remove({ReservationClose{1, 10, status(1)}, to_open}));
    EXPECT_EQ(journal.read(), (AllEntries{ReservationClose{2, 20, status(1)}}));
    ASSERT_TRUE(journal.remove({ReservationClose{2, 20, status(1)}}));
    // Removing the last entry deletes the file.
    EXPECT_FALSE(exists());
}

} // namespace
