/*
 * Checks the free functions that store the database settings and the MAC address text in two
 * scrambled files in the working folder. Writers return a bool and readers a std::optional,
 * nullopt standing for a missing, empty or read-only file; read_mac_config also takes a network
 * and reports which kind of adapter the stored text matches. Besides the scrambling, line-end
 * tolerance, refusal and owner-only permission cases, a full-disk case on a small tmpfs requires
 * that a failed replacement leaves the old file whole with nothing beside it, and that the same
 * write succeeds once space returns.
 */
#include "client/configuration/ConfigFiles.h"
#include "client/configuration/TextScrambler.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FileContents.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/WorkingFolder.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace config_files;

// Beside DbConfig, where gtest looks for it. The password is not printed.
static void PrintTo(const DbConfig &v, std::ostream *os) {
    *os << "{" << qPrintable(v.db_name) << " | " << qPrintable(v.db_host) << " | " << qPrintable(v.db_user)
        << " | " << v.db_password.size() << "-character password}";
}

// The table holds one name per Adapter enumerator and is indexed by the enumerator's integer
// value, so its order must follow the enumerators' order.
static void PrintTo(const StoredMac &v, std::ostream *os) {
    static const char *const adapters[] = {"this machine", "other machine", "unknown"};
    *os << "{" << qPrintable(v.adresse_mac) << " | " << adapters[static_cast<int>(v.adapter)] << "}";
}

namespace {

// The functions under test are free, so the fixture holds only the folder and the fake, whose
// network feeds the MAC reader.
class ConfigFiles : public ::testing::Test {
protected:
    QByteArray db_file() const { return file_contents(db_file_name); }
    QByteArray mac_file() const { return file_contents(mac_file_name); }

    WorkingFolder folder;
    FakePlatform fake;
};

// Four digits a character: "db" gives 8, "srv" 12 and "u" 4, and the empty password adds no fourth
// line.
TEST_F(ConfigFiles, ShortValuesGiveFourDigitsACharacterAndNoPasswordLine) {
    ASSERT_TRUE(write_db_config({"db", "srv", "u", ""}));

    const QRegularExpression layout("^[0-9a-f]{8}\r\n[0-9a-f]{12}\r\n[0-9a-f]{4}\r\n$");
    EXPECT_TRUE(layout.match(QString::fromLatin1(db_file())).hasMatch()) << db_file().toStdString();
    EXPECT_EQ(read_db_config(), (DbConfig{"db", "srv", "u", ""}));
}

// Values at each maximum length and all-empty values must read back equal.
class StorableValues : public ConfigFiles, public ::testing::WithParamInterface<DbConfig> {};

TEST_P(StorableValues, ReadBackUnchanged) {
    const DbConfig values = GetParam();
    ASSERT_TRUE(write_db_config(values));

    EXPECT_EQ(read_db_config(), values);
    // Only the three first lines have a line end; the password line, when there is one, has none.
    EXPECT_EQ(db_file().endsWith("\r\n"), values.db_password.isEmpty());
}

// The 95 characters from space to tilde, all of which must be storable.
QString printable_ascii() {
    QString all;
    for (char16_t c = 32; c <= 126; ++c)
        all += QChar(c);
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StorableValues,
    ::testing::Values(DbConfig{"kiolan", "192.168.1.10", "kiosk", "s3cr3t"},
                      DbConfig{printable_ascii(), "db.example.org", "o'brien", R"( quote" back\slash ')"},
                      DbConfig{QString(max_db_name_length, 'n'), QString(max_db_host_length, 'h'),
                               QString(max_db_user_length, 'u'), QString(max_db_password_length, 'p')},
                      DbConfig{"", "", "", ""}));

// Varying fillers make the two files differ, yet both, including the first one put back, must
// decode to the same values.
TEST_F(ConfigFiles, ScramblingTwiceGivesDifferentFilesThatReadBackTheSame) {
    const DbConfig values{"kiolan", "db.espace.local", "kiosk", "mot de passe"};
    ASSERT_TRUE(write_db_config(values));
    const QByteArray first = db_file();
    ASSERT_TRUE(write_db_config(values));

    EXPECT_NE(db_file(), first);
    EXPECT_EQ(read_db_config(), values);
    write_file(db_file_name, first);
    EXPECT_EQ(read_db_config(), values);
}

// Samples 950 groups; each group's first two digits must read as 30 to 199, that is 0x1e to 0xc7.
TEST(TextScrambler, FillersAreLowerCaseNumbersFrom30To199) {
    const QByteArray scrambled = scramble_text(printable_ascii().repeated(10));

    ASSERT_EQ(scrambled.size(), printable_ascii().size() * 10 * 4);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]*$").match(QString::fromLatin1(scrambled)).hasMatch());
    for (qsizetype pos = 0; pos < scrambled.size(); pos += 4) {
        const int filler = scrambled.mid(pos, 2).toInt(nullptr, 16);
        ASSERT_GE(filler, 30) << pos;
        ASSERT_LE(filler, 199) << pos;
    }
}

// A raw line and the text unscramble_text must give for it; label names the case.
struct ScrambledLine {
    const char *label;
    QByteArray line;
    QString value;
};

class ScrambledLines : public ::testing::TestWithParam<ScrambledLine> {};

// Only whole four-digit groups count: a trailing "7", "1e" or "1e7" adds nothing, and chopping one
// digit off abc's 12 leaves two groups, "ab".
TEST_P(ScrambledLines, IncompleteGroupsAreDropped) {
    EXPECT_EQ(unscramble_text(GetParam().line), GetParam().value);
}

const QByteArray abc = scramble_text("abc");

INSTANTIATE_TEST_SUITE_P(Cases, ScrambledLines,
                         ::testing::Values(ScrambledLine{"whole", abc, "abc"},
                                           ScrambledLine{"upper case digits", abc.toUpper(), "abc"},
                                           ScrambledLine{"trailing odd digit", abc + "7", "abc"},
                                           ScrambledLine{"trailing filler only", abc + "1e", "abc"},
                                           ScrambledLine{"filler and one digit", abc + "1e7", "abc"},
                                           ScrambledLine{"last digit missing", abc.chopped(1), "ab"},
                                           ScrambledLine{"shorter than a group", "1e7", ""},
                                           ScrambledLine{"empty", "", ""}),
                         CaseLabelName());

struct ForeignFile {
    const char *label;
    QByteArray content;
    DbConfig values;
};

class ForeignDbFiles : public ConfigFiles, public ::testing::WithParamInterface<ForeignFile> {};

// Layouts written by other tools must still yield a full DbConfig rather than nullopt.
TEST_P(ForeignDbFiles, AreRead) {
    write_file(db_file_name, GetParam().content);
    EXPECT_EQ(read_db_config(), GetParam().values);
}

const QByteArray db = scramble_text("db"), srv = scramble_text("srv"), usr = scramble_text("usr"),
                 pwd = scramble_text("pwd");

// With two lines only, user and password read as empty strings while the result is still present.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignDbFiles,
    ::testing::Values(ForeignFile{"line feeds alone",
                                  db + "\n" + srv + "\n" + usr + "\n" + pwd,
                                  {"db", "srv", "usr", "pwd"}},
                      ForeignFile{"password line ended",
                                  db + "\r\n" + srv + "\r\n" + usr + "\r\n" + pwd + "\r\n",
                                  {"db", "srv", "usr", "pwd"}},
                      ForeignFile{"odd digits at line ends",
                                  db + "4\r\n" + srv + "\r\n" + usr + "1e7\r\n" + pwd,
                                  {"db", "srv", "usr", "pwd"}},
                      ForeignFile{"two lines only", db + "\r\n" + srv + "\r\n", {"db", "srv", "", ""}}),
    CaseLabelName());

// A missing or an empty file gives nullopt, not a DbConfig of empty strings.
TEST_F(ConfigFiles, MissingOrEmptyDbFileReadsNothing) {
    EXPECT_EQ(read_db_config(), std::nullopt);
    write_file(db_file_name, "");
    EXPECT_EQ(read_db_config(), std::nullopt);
}

// A file the process can read but not rewrite counts as missing; the test is skipped as root
// because root ignores permission bits.
TEST_F(ConfigFiles, DbFileTheClientCannotRewriteCountsAsMissing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_TRUE(write_db_config({"db", "srv", "usr", "pwd"}));
    ASSERT_TRUE(QFile::setPermissions(folder.file(db_file_name), QFile::ReadOwner));
    EXPECT_EQ(read_db_config(), std::nullopt);
}

// Runs a writer of one of the two files.
struct Writer {
    const char *file;
    std::function<void()> write;
};

class PrivateFiles : public ConfigFiles, public ::testing::WithParamInterface<Writer> {};

// With umask 0 the mask removes no bits, so 0600 must come from the writer; the process-wide mask
// is restored before the check.
TEST_P(PrivateFiles, NewFileIsOwnerOnlyWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    GetParam().write();
    ::umask(previous);
    EXPECT_EQ(file_mode(GetParam().file), mode_t(0600));
}

// An existing 0644 file must be rewritten and narrowed to 0600.
TEST_P(PrivateFiles, ReadableFileLeftByAnEarlierVersionIsNarrowed) {
    write_file(GetParam().file, "old");
    ASSERT_TRUE(QFile::setPermissions(folder.file(GetParam().file), QFile::ReadOwner | QFile::WriteOwner |
                                                                        QFile::ReadGroup | QFile::ReadOther));
    GetParam().write();
    EXPECT_EQ(file_mode(GetParam().file), mode_t(0600));
    EXPECT_NE(file_contents(GetParam().file), "old");
}

// The lambdas capture nothing because the writers are free functions; case names come from the
// index.
INSTANTIATE_TEST_SUITE_P(Writers, PrivateFiles,
                         ::testing::Values(Writer{db_file_name,
                                                  [] {
                                                      write_db_config({"db", "srv", "usr", "pwd"});
                                                  }},
                                           Writer{mac_file_name,
                                                  [] { write_mac_config("00-1A-2B-3C-4D-5E"); }}),
                         [](const auto &info) { return info.index == 0 ? "database" : "mac"; });

// A replacement that fails on a full disk, once the new file is begun.
struct FullDiskCase {
    const char *label;
    const char *file;
    std::function<void()> write_old;
    std::function<void()> write_new;
    // reads_old checks through the reader, not the bytes, that the old values still decode.
    std::function<bool()> reads_old;
};

class FullDisk : public ConfigFiles, public ::testing::WithParamInterface<FullDiskCase> {};

// The tmpfs is mounted inside the working folder and made current, so the file lands on it; after
// fill_up the new write has no room, and the folder must then hold only the target and "filler",
// so no partial or temporary file is left beside it.
TEST_P(FullDisk, LeavesTheOldFileReadableAndUnchangedAndNothingBeside) {
    const FullDiskCase c = GetParam();
    SmallTmpfs disk(folder.file("disk"), 64);
    // Mounting can fail without root, and the case is skipped rather than failed.
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_TRUE(QDir::setCurrent(disk.path()));
    c.write_old();
    const QByteArray before = file_contents(c.file);
    // The old file must hold something, or finding it unchanged would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    disk.fill_up();

    c.write_new();

    EXPECT_EQ(file_contents(c.file), before);
    EXPECT_TRUE(c.reads_old());
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files, QDir::Name), QStringList({c.file, "filler"}));
    // With room again, the same write goes through.
    ASSERT_TRUE(QFile::remove(disk.file("filler")));
    // Removing filler frees the room, so the same write must now replace the file.
    c.write_new();
    EXPECT_NE(file_contents(c.file), before);
}

// The values the database case writes first and must still read after the failed replacement.
const DbConfig old_db{"kiolan", "192.168.1.10", "kiosk", "s3cr3t"};

// Builds its own FakeNetwork with the three adapters because the case's function cannot reach the
// fixture; the old text, adapter 0's, must still match this_machine.
bool old_mac_reads_back() {
    FakeNetwork network;
    network.set_three_adapters();
    return read_mac_config(network) ==
           StoredMac{FakeNetwork::three_mac_texts()[0], StoredMac::Adapter::this_machine};
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FullDisk,
    ::testing::Values(FullDiskCase{"database", db_file_name, [] { write_db_config(old_db); },
                                   [] {
                                       // All four settings at their maximum length, so the new
                                       // file needs at least as much room as the old one.
                                       write_db_config({QString(max_db_name_length, 'n'),
                                                        QString(max_db_host_length, 'h'),
                                                        QString(max_db_user_length, 'u'),
                                                        QString(max_db_password_length, 'p')});
                                   },
                                   [] { return read_db_config() == old_db; }},
                      FullDiskCase{
                          "mac", mac_file_name, [] { write_mac_config(FakeNetwork::three_mac_texts()[0]); },
                          [] { write_mac_config(FakeNetwork::three_mac_texts()[1]); }, old_mac_reads_back}),
    CaseLabelName());

// Each case breaks one rule: one character over a maximum, a non-ASCII character, a tab, a line
// break or a NUL.
class RefusedValues : public ConfigFiles, public ::testing::WithParamInterface<DbConfig> {};

TEST_P(RefusedValues, AreNotWrittenAndLeaveTheFileAsItWas) {
    const DbConfig good{"db", "srv", "usr", "pwd"};
    ASSERT_TRUE(write_db_config(good));
    const QByteArray before = db_file();

    // A refused write returns false and leaves both the bytes and the read-back values as they
    // were.
    EXPECT_FALSE(write_db_config(GetParam()));
    EXPECT_EQ(db_file(), before);
    EXPECT_EQ(read_db_config(), good);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValues,
    ::testing::Values(DbConfig{QString(max_db_name_length + 1, 'n'), "srv", "usr", "pwd"},
                      DbConfig{"db", QString(max_db_host_length + 1, 'h'), "usr", "pwd"},
                      DbConfig{"db", "srv", QString(max_db_user_length + 1, 'u'), "pwd"},
                      DbConfig{"db", "srv", "usr", QString(max_db_password_length + 1, 'p')},
                      DbConfig{"db", "srv", "usr", u"mot de passe à accent"_qs},
                      DbConfig{"db", "srv", "usr", u"prix€"_qs}, DbConfig{"db", "srv", "u\tsr", "pwd"},
                      DbConfig{"db\nsecond", "srv", "usr", "pwd"},
                      DbConfig{"db", "srv", "usr", QString("pw") + QChar(0) + "d"}));

// Every MAC test starts with three adapters, and read_mac always compares against the fixture's
// network.
class MacFile : public ConfigFiles {
protected:
    void SetUp() override { fake.network.set_three_adapters(); }
    std::optional<StoredMac> read_mac() const { return read_mac_config(fake.network); }
};

using Adapter = StoredMac::Adapter;

class StoredMacs : public MacFile, public ::testing::WithParamInterface<StoredMac> {};

// The read-back must give the same text and the expected Adapter: an exact match is this_machine,
// while a lower-cased or differing text is other_machine.
TEST_P(StoredMacs, MatchOneOfTheAdaptersExactly) {
    write_mac_config(GetParam().adresse_mac);
    EXPECT_EQ(read_mac(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredMacs,
    ::testing::Values(StoredMac{FakeNetwork::three_mac_texts()[0], Adapter::this_machine},
                      StoredMac{FakeNetwork::three_mac_texts()[1], Adapter::this_machine},
                      StoredMac{FakeNetwork::three_mac_texts()[2], Adapter::this_machine},
                      StoredMac{FakeNetwork::three_mac_texts()[1].toLower(), Adapter::other_machine},
                      StoredMac{"00-1A-2B-3C-4D-5F", Adapter::other_machine}));

// The 17 characters of the MAC text give 17×4=68 digits and no line end.
TEST_F(MacFile, IsOneScrambledLineWithoutLineEnd) {
    write_mac_config("00-1A-2B-3C-4D-5E");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{68}$").match(QString::fromLatin1(mac_file())).hasMatch())
        << mac_file().toStdString();
}

// The single unscrambled space reads as a present but empty text that matches no adapter, unlike
// an empty file.
TEST_F(MacFile, EmptyMacIsStoredAsASpaceThatReadsEmptyAndNeedsSetUp) {
    write_mac_config("");
    EXPECT_EQ(mac_file(), " ");
    EXPECT_EQ(read_mac(), (StoredMac{QString(), Adapter::other_machine}));
}

// A trailing \r\n added by another tool does not stop the exact match.
TEST_F(MacFile, LineEndedByAnotherToolStillMatches) {
    write_file(mac_file_name, scramble_text(FakeNetwork::three_mac_texts()[2]) + "\r\n");
    EXPECT_EQ(read_mac(), (StoredMac{FakeNetwork::three_mac_texts()[2], Adapter::this_machine}));
}

class MacsStoredAsEmptyFile : public MacFile, public ::testing::WithParamInterface<QString> {};

// Rejected texts leave an empty file in place of the earlier valid one, and an empty file reads as
// nullopt, unlike the space stored for an empty MAC.
TEST_P(MacsStoredAsEmptyFile, ReadAsNoMacAtAll) {
    write_mac_config(FakeNetwork::three_mac_texts()[0]);
    write_mac_config(GetParam());
    EXPECT_TRUE(QFile::exists(mac_file_name));
    EXPECT_EQ(mac_file(), QByteArray());
    EXPECT_EQ(read_mac(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacsStoredAsEmptyFile,
                         ::testing::Values(no_database_placeholder(), no_database_placeholder().toUpper(),
                                           u"00-1A-2B-3C-4D-5É"_qs, QString(max_mac_text_length + 1, 'A')));

// Without a file there is no StoredMac at all.
TEST_F(MacFile, MissingFileIsNoMac) {
    EXPECT_EQ(read_mac(), std::nullopt);
}

// With no adapter to compare, the text still reads back and its match is reported as unknown.
TEST_F(MacFile, WithoutAdapterTheMatchIsUnknown) {
    write_mac_config("00-1A-2B-3C-4D-5E");
    fake.network.set_no_adapter();
    EXPECT_EQ(read_mac(), (StoredMac{"00-1A-2B-3C-4D-5E", Adapter::unknown}));
}

} // namespace
