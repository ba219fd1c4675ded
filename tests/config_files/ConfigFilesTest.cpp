/*
 * Checks, in a fresh working folder per test, how Acces_bdd stores the database settings and the
 * MAC address text in two scrambled files and reads them back. Each character is written as four
 * lowercase hex digits, the first two being a varying filler, so the database file holds three
 * line-ended lines plus an optional password line without one. The readers accept line feeds
 * alone, upper case digits and stray trailing digits, and report failure through a 0 flag. Writers
 * refuse oversized values or ones with tabs, line breaks, NUL or non-ASCII letters without
 * touching the file, and leave files readable by the owner only.
 */
#include "client/database/ConfigFiles.h"
#include "client/database/Acces_bdd.h"
#include "client/database/TextScrambler.h"
#include "tests/config_files/FileContents.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WorkingFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace config_files;

namespace {

// Expected and read-back values of the four database settings; the defaulted == lets gtest compare
// whole records.
struct DbValues {
    QString name, host, user, password;
    bool operator==(const DbValues &) const = default;
};

// Lets gtest print a DbValues in failure messages, giving only the password length so the password
// never appears in test output.
void PrintTo(const DbValues &v, std::ostream *os) {
    *os << "{" << qPrintable(v.name) << " | " << qPrintable(v.host) << " | " << qPrintable(v.user) << " | "
        << v.password.size() << "-character password}";
}

// Members are built in declaration order, so the folder is made current and the fake exists before
// access is built from it.
class ConfigFiles : public ::testing::Test {
protected:
    // Returns the writer's flag: 1 when the file was written, 0 when the values were refused.
    int write_db(const DbValues &v) { return access.write_db_config(v.name, v.host, v.user, v.password); }
    // Outputs start stale so that a test sees what the reader sets.
    std::pair<int, DbValues> read_db() {
        DbValues v{"stale", "stale", "stale", "stale"};
        const int flag = access.read_db_config(v.name, v.host, v.user, v.password);
        return {flag, v};
    }
    // Raw bytes of the file, so tests can check its layout and compare it across writes.
    QByteArray db_file() const { return file_contents(db_file_name); }
    QByteArray mac_file() const { return file_contents(mac_file_name); }

    WorkingFolder folder;
    FakePlatform fake;
    Acces_bdd access{fake.platform()};
};

// With "db", "srv" and "u", four digits a character give 2×4=8, 3×4=12 and 1×4=4 digits, and the
// empty password adds no fourth line.
TEST_F(ConfigFiles, ShortValuesGiveFourDigitsACharacterAndNoPasswordLine) {
    ASSERT_EQ(write_db({"db", "srv", "u", ""}), 1);

    const QRegularExpression layout("^[0-9a-f]{8}\r\n[0-9a-f]{12}\r\n[0-9a-f]{4}\r\n$");
    EXPECT_TRUE(layout.match(QString::fromLatin1(db_file())).hasMatch()) << db_file().toStdString();
    EXPECT_EQ(read_db(), std::pair(1, DbValues{"db", "srv", "u", ""}));
}

// Values that must survive a write and a read unchanged, including each setting at its longest
// accepted length and all four empty.
class StorableValues : public ConfigFiles, public ::testing::WithParamInterface<DbValues> {};

TEST_P(StorableValues, ReadBackUnchanged) {
    const DbValues values = GetParam();
    ASSERT_EQ(write_db(values), 1);

    EXPECT_EQ(read_db(), std::pair(1, values));
    // Only the three first lines have a line end; the password line, when there is one, has none.
    EXPECT_EQ(db_file().endsWith("\r\n"), values.password.isEmpty());
}

// The 95 characters from space to tilde, all of which the writer must accept.
QString printable_ascii() {
    QString all;
    for (char16_t c = 32; c <= 126; ++c)
        all += QChar(c);
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StorableValues,
    ::testing::Values(DbValues{"kiolan", "192.168.1.10", "kiosk", "s3cr3t"},
                      DbValues{printable_ascii(), "db.example.org", "o'brien", R"( quote" back\slash ')"},
                      DbValues{QString(max_db_name_length, 'n'), QString(max_db_host_length, 'h'),
                               QString(max_db_user_length, 'u'), QString(max_db_password_length, 'p')},
                      DbValues{"", "", "", ""}));

// Two writes of the same values differ because the fillers vary, yet both must decode alike;
// putting the first file back checks that an earlier scramble still reads.
TEST_F(ConfigFiles, ScramblingTwiceGivesDifferentFilesThatReadBackTheSame) {
    const DbValues values{"kiolan", "db.espace.local", "kiosk", "mot de passe"};
    ASSERT_EQ(write_db(values), 1);
    const QByteArray first = db_file();
    ASSERT_EQ(write_db(values), 1);

    EXPECT_NE(db_file(), first);
    EXPECT_EQ(read_db(), std::pair(1, values));
    write_file(db_file_name, first);
    EXPECT_EQ(read_db(), std::pair(1, values));
}

// Scrambles 950 characters so that many fillers are sampled; 30 to 199 is 0x1e to 0xc7, which is
// why "1e" serves below as a filler.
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

// A raw line and the text unscramble_text must give for it; description becomes the case name.
struct ScrambledLine {
    const char *description;
    QByteArray line;
    QString value;
};

class ScrambledLines : public ::testing::TestWithParam<ScrambledLine> {};

// A group is two filler digits plus two character digits, and leftover digits are ignored: "1e7"
// alone yields nothing, and dropping the last digit of abc's 12 loses the "c".
TEST_P(ScrambledLines, IncompleteGroupsAreDropped) {
    EXPECT_EQ(unscramble_text(GetParam().line), GetParam().value);
}

// Built once; its fillers vary between runs, but the cases depend only on its 12 digits.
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
                         [](const auto &info) {
                             // Spaces become underscores because gtest case names may hold only
                             // letters, digits and underscores.
                             return QString(info.param.description).replace(' ', '_').toStdString();
                         });

struct ForeignFile {
    const char *description;
    QByteArray content;
    DbValues values;
};

class ForeignDbFiles : public ConfigFiles, public ::testing::WithParamInterface<ForeignFile> {};

// Files laid out by other tools, with other line ends or stray digits, must still give flag 1 and
// the listed values.
TEST_P(ForeignDbFiles, AreRead) {
    write_file(db_file_name, GetParam().content);
    EXPECT_EQ(read_db(), std::pair(1, GetParam().values));
}

const QByteArray db = scramble_text("db"), srv = scramble_text("srv"), usr = scramble_text("usr"),
                 pwd = scramble_text("pwd");

// The last case shows that missing lines read as empty values while the flag stays 1.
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
    [](const auto &info) { return QString(info.param.description).replace(' ', '_').toStdString(); });

// A missing file and an empty one both give flag 0 and clear all four outputs from their stale
// values.
TEST_F(ConfigFiles, MissingOrEmptyDbFileReadsNothing) {
    EXPECT_EQ(read_db(), std::pair(0, DbValues{}));
    write_file(db_file_name, "");
    EXPECT_EQ(read_db(), std::pair(0, DbValues{}));
}

// A file the process can read but not write gives flag 0 like a missing one.
TEST_F(ConfigFiles, DbFileTheClientCannotRewriteCountsAsMissing) {
    // Root ignores permission bits, so the read-only file would still be writable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_EQ(write_db({"db", "srv", "usr", "pwd"}), 1);
    ASSERT_TRUE(QFile::setPermissions(folder.file(db_file_name), QFile::ReadOwner));
    EXPECT_EQ(read_db(), std::pair(0, DbValues{}));
}

// Runs a writer of one of the two files.
struct Writer {
    const char *file;
    std::function<void(Acces_bdd &)> write;
};

class PrivateFiles : public ConfigFiles, public ::testing::WithParamInterface<Writer> {};

TEST_P(PrivateFiles, NewFileIsOwnerOnlyWhateverTheUmask) {
    // With umask 0 the mask removes no bits, so a 0600 result must come from the writer; the
    // process-wide mask is restored at once.
    const mode_t previous = ::umask(0);
    GetParam().write(access);
    ::umask(previous);
    EXPECT_EQ(file_mode(GetParam().file), mode_t(0600));
}

// A 0644 file already there must end up 0600 and be rewritten, not just kept.
TEST_P(PrivateFiles, ReadableFileLeftByAnEarlierVersionIsNarrowed) {
    write_file(GetParam().file, "old");
    ASSERT_TRUE(QFile::setPermissions(folder.file(GetParam().file), QFile::ReadOwner | QFile::WriteOwner |
                                                                        QFile::ReadGroup | QFile::ReadOther));
    GetParam().write(access);
    EXPECT_EQ(file_mode(GetParam().file), mode_t(0600));
    EXPECT_NE(file_contents(GetParam().file), "old");
}

// Each case writes one of the two files; the name lambda labels them by index 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Writers, PrivateFiles,
    ::testing::Values(Writer{db_file_name,
                             [](Acces_bdd &a) { a.write_db_config("db", "srv", "usr", "pwd"); }},
                      Writer{mac_file_name, [](Acces_bdd &a) { a.write_mac_config("00-1A-2B-3C-4D-5E"); }}),
    [](const auto &info) { return info.index == 0 ? "database" : "mac"; });

// Each case breaks one rule: one character over a maximum, a non-ASCII character, a tab, a line
// break or a NUL.
class RefusedValues : public ConfigFiles, public ::testing::WithParamInterface<DbValues> {};

TEST_P(RefusedValues, AreNotWrittenAndLeaveTheFileAsItWas) {
    const DbValues good{"db", "srv", "usr", "pwd"};
    ASSERT_EQ(write_db(good), 1);
    const QByteArray before = db_file();

    // A refused write returns 0 and leaves the earlier good file byte for byte, so it still reads
    // back.
    EXPECT_EQ(write_db(GetParam()), 0);
    EXPECT_EQ(db_file(), before);
    EXPECT_EQ(read_db(), std::pair(1, good));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedValues,
    ::testing::Values(DbValues{QString(max_db_name_length + 1, 'n'), "srv", "usr", "pwd"},
                      DbValues{"db", QString(max_db_host_length + 1, 'h'), "usr", "pwd"},
                      DbValues{"db", "srv", QString(max_db_user_length + 1, 'u'), "pwd"},
                      DbValues{"db", "srv", "usr", QString(max_db_password_length + 1, 'p')},
                      DbValues{"db", "srv", "usr", u"mot de passe à accent"_qs},
                      DbValues{"db", "srv", "usr", u"prix€"_qs}, DbValues{"db", "srv", "u\tsr", "pwd"},
                      DbValues{"db\nsecond", "srv", "usr", "pwd"},
                      DbValues{"db", "srv", "usr", QString("pw") + QChar(0) + "d"}));

// Every MAC test starts with the fake network's three adapters.
class MacFile : public ConfigFiles {
protected:
    void SetUp() override { fake.network.set_three_adapters(); }
    // The flag starts at the opposite of what is expected, so that the reader must set it.
    std::pair<int, QString> read_mac(int flag_before) {
        QString mac = "stale";
        int flag = flag_before;
        access.read_mac_config(mac, flag);
        return {flag, mac};
    }
};

// setup_flag is what read_mac_config must leave: 0 when the stored text equals one adapter's text
// exactly, 1 otherwise.
struct StoredMac {
    QString mac;
    int setup_flag;
};

class StoredMacs : public MacFile, public ::testing::WithParamInterface<StoredMac> {};

TEST_P(StoredMacs, MatchOneOfTheAdaptersExactly) {
    access.write_mac_config(GetParam().mac);
    EXPECT_EQ(read_mac(1 - GetParam().setup_flag), std::pair(GetParam().setup_flag, GetParam().mac));
}

// Matching is case-sensitive: a lower-cased adapter text and a text differing in its last digit
// both give 1.
INSTANTIATE_TEST_SUITE_P(Cases, StoredMacs,
                         ::testing::Values(StoredMac{FakeNetwork::three_mac_texts()[0], 0},
                                           StoredMac{FakeNetwork::three_mac_texts()[1], 0},
                                           StoredMac{FakeNetwork::three_mac_texts()[2], 0},
                                           StoredMac{FakeNetwork::three_mac_texts()[1].toLower(), 1},
                                           StoredMac{"00-1A-2B-3C-4D-5F", 1}));

// The 17 characters of the MAC text give 17×4=68 digits and no line end.
TEST_F(MacFile, IsOneScrambledLineWithoutLineEnd) {
    access.write_mac_config("00-1A-2B-3C-4D-5E");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{68}$").match(QString::fromLatin1(mac_file())).hasMatch())
        << mac_file().toStdString();
}

// An empty MAC is written as a single unscrambled space; reading it clears the text and sets the
// flag to 1.
TEST_F(MacFile, EmptyMacIsStoredAsASpaceThatReadsEmptyAndNeedsSetUp) {
    access.write_mac_config("");
    EXPECT_EQ(mac_file(), " ");
    EXPECT_EQ(read_mac(0), std::pair(1, QString()));
}

// A trailing \r\n added by another tool does not stop the match, so the flag ends 0.
TEST_F(MacFile, LineEndedByAnotherToolStillMatches) {
    write_file(mac_file_name, scramble_text(FakeNetwork::three_mac_texts()[2]) + "\r\n");
    EXPECT_EQ(read_mac(1), std::pair(0, FakeNetwork::three_mac_texts()[2]));
}

class MacsStoredAsEmptyFile : public MacFile, public ::testing::WithParamInterface<QString> {};

// Texts the writer rejects, the placeholder in either case, a non-ASCII letter or one character
// too many, leave an empty file in place of the earlier valid one; reading it keeps the old text
// and sets the flag to 1.
TEST_P(MacsStoredAsEmptyFile, LeaveTheTextAsItWasAndNeedSetUp) {
    access.write_mac_config(FakeNetwork::three_mac_texts()[0]);
    access.write_mac_config(GetParam());
    EXPECT_TRUE(QFile::exists(mac_file_name));
    EXPECT_EQ(mac_file(), QByteArray());
    EXPECT_EQ(read_mac(0), std::pair(1, QString("stale")));
}

INSTANTIATE_TEST_SUITE_P(Cases, MacsStoredAsEmptyFile,
                         ::testing::Values(no_database_placeholder(), no_database_placeholder().toUpper(),
                                           u"00-1A-2B-3C-4D-5É"_qs, QString(max_mac_text_length + 1, 'A')));

// Without a file the text is left as it was and the flag is set to 1.
TEST_F(MacFile, MissingFileNeedsSetUp) {
    EXPECT_EQ(read_mac(0), std::pair(1, QString("stale")));
}

// With no adapter to compare, the stored text is still read but the flag keeps whatever the caller
// passed, 0 or 1.
TEST_F(MacFile, WithoutAdapterTheFlagStaysAsTheCallerSetIt) {
    access.write_mac_config("00-1A-2B-3C-4D-5E");
    fake.network.set_no_adapter();
    for (const int flag : {0, 1})
        EXPECT_EQ(read_mac(flag), std::pair(flag, QString("00-1A-2B-3C-4D-5E")));
}

} // namespace
