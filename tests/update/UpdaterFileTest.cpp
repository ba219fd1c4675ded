/*
 * Checks the updater hand-over file that write_updater_file stores: its exact CRLF-separated
 * bytes, how read_value_file reads it back by position, and how the folder, version and database
 * host become its AppDir, DownloadsFolder and URL lines. Every test starts from the database
 * configuration written in SetUp, whose host feeds the URL line unless an update server is passed.
 * written() reads the stored file raw, so a test can compare bytes exactly.
 */
#include "client/update/UpdaterFile.h"
#include "client/database/ConfigFiles.h"
#include "platform/ValueFile.h"
#include "tests/support/WorkingFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class UpdaterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second field, the host, is the one the URL line is built from unless an update
        // server is given.
        ASSERT_TRUE(write_db_config({"kiolan", "db.espace.example", "poste", "secret"}));
    }

    QByteArray written() const {
        QFile file(folder.file(updater_file_name));
        // An absent or unreadable file reads as empty bytes, so a test that expects content fails
        // on the comparison instead of on the open.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    WorkingFolder folder;
};

TEST_F(UpdaterFileTest, DescribesTheClientInItsFolderInNineCrLfLines) {
    write_updater_file("1.3.0", "/opt/poste/");
    // AppDir is the folder exactly as given, trailing slash included, and DownloadsFolder is that
    // folder plus "updates/"; the last line carries no CRLF.
    EXPECT_EQ(written(), "[updater]\r\n"
                         "AppDir=/opt/poste/\r\n"
                         "AutorName=Kiolan developers\r\n"
                         "CollectivityName=Kiolan\r\n"
                         "ApplicationName=Kiolan\r\n"
                         "ApplicationVersion=1.3.0\r\n"
                         "DownloadsFolder=/opt/poste/updates/\r\n"
                         "URL=http://db.espace.example/kiolan/update.txt\r\n"
                         "[/updater]");
}

TEST_F(UpdaterFileTest, ReadsBackByTheValueRule) {
    write_updater_file("1.3.0", "/opt/poste/");
    // The indices follow the file's lines, so 1 is AppDir, 5 ApplicationVersion, 6 DownloadsFolder
    // and 7 URL.
    const auto values = platform::read_value_file(folder.file(updater_file_name), "[updater]", 9);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at(1), "/opt/poste/");
    EXPECT_EQ(values->at(5), "1.3.0");
    EXPECT_EQ(values->at(6), "/opt/poste/updates/");
    EXPECT_EQ(values->at(7), "http://db.espace.example/kiolan/update.txt");
}

TEST_F(UpdaterFileTest, AValueHoldingAnEqualsSignReadsBackAsTheTextAfterTheLastOne) {
    ASSERT_TRUE(write_db_config({"kiolan", "db.example/?a=b", "poste", "secret"}));
    write_updater_file("build=nightly=1.3.1", "/opt/poste/");
    const auto values = platform::read_value_file(folder.file(updater_file_name), "[updater]", 9);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at(5), "1.3.1");
    EXPECT_EQ(values->at(7), "b/kiolan/update.txt");
}

TEST_F(UpdaterFileTest, AnUpdateServerOfTheLocalSettingsTakesTheDatabaseHostsPlace) {
    // The third argument, a host with its port, replaces the database host in the URL line.
    write_updater_file("1.3.0", "/opt/poste/", "127.0.0.1:8081");
    const auto values = platform::read_value_file(folder.file(updater_file_name), "[updater]", 9);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at(7), "http://127.0.0.1:8081/kiolan/update.txt");
}

TEST_F(UpdaterFileTest, ReplacesAnEarlierFileWhole) {
    // The first file has longer values, so a second write that did not truncate would leave stray
    // bytes after "[/updater]".
    write_updater_file("1.2.9-with-a-much-longer-version-text", "/srv/ancien/dossier/tres/long/");
    write_updater_file("1.3.0", "/opt/poste/");
    EXPECT_TRUE(written().startsWith("[updater]\r\nAppDir=/opt/poste/\r\n"));
    EXPECT_TRUE(written().endsWith("\r\n[/updater]"));
}

TEST_F(UpdaterFileTest, AFolderWithALineBreakWritesNoFile) {
    // A line break would split the value over two lines and shift every later index, so nothing is
    // written at all.
    write_updater_file("1.3.0", "/opt/po\nste/");
    EXPECT_FALSE(QFile::exists(folder.file(updater_file_name)));
}

TEST_F(UpdaterFileTest, TheClientsFolderIsItsExecutablesFolder) {
    write_updater_file("1.3.0", client_app_dir());
    const QString app_dir = QCoreApplication::applicationDirPath() + "/";
    EXPECT_TRUE(written().contains(("\r\nAppDir=" + app_dir + "\r\n").toUtf8()));
    EXPECT_TRUE(written().contains(("\r\nDownloadsFolder=" + app_dir + "updates/\r\n").toUtf8()));
}

} // namespace
