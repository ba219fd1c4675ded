/*
 * Exercises the writer layer over the same hand-over file: client_hand_over assembles the values,
 * save_updater_file stores them and reports whether it did, and read_updater_file parses them back
 * into named fields. The byte layout is left to updater_file_bytes, so these tests compare against
 * it instead of spelling out the lines. SetUp writes the database configuration whose host feeds
 * the update URL.
 */
#include "client/update/UpdaterFileWriter.h"
#include "client/configuration/ConfigFiles.h"
#include "tests/support/WorkingFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class UpdaterFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(write_db_config({"kiolan", "db.espace.example", "poste", "secret"}));
    }

    QByteArray written() const {
        QFile file(folder.file(updater_file_name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    WorkingFolder folder;
};

// The stored bytes themselves are the format's (tests/formats/UpdaterFileTest.cpp).
TEST_F(UpdaterFileWriterTest, DescribesTheClientInItsFolder) {
    save_updater_file(client_hand_over("1.3.0", "/opt/poste/"));
    // updater_file_bytes takes the four values that vary, in order: folder, version, downloads
    // folder and URL.
    EXPECT_EQ(written(), updater_file_bytes({"/opt/poste/", "1.3.0", "/opt/poste/updates/",
                                             "http://db.espace.example/kiolan/update.txt"}));
}

TEST_F(UpdaterFileWriterTest, AValueHoldingAnEqualsSignReadsBackAsTheTextAfterTheLastOne) {
    ASSERT_TRUE(write_db_config({"kiolan", "db.example/?a=b", "poste", "secret"}));
    // The reader keeps the text after the last '=' of each line, so both the version and the URL
    // built on "db.example/?a=b" lose everything up to it.
    save_updater_file(client_hand_over("build=nightly=1.3.1", "/opt/poste/"));
    const auto read = read_updater_file();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->application_version, "1.3.1");
    EXPECT_EQ(read->update_txt_url, "b/kiolan/update.txt");
}

TEST_F(UpdaterFileWriterTest, AnUpdateServerOfTheLocalSettingsTakesTheDatabaseHostsPlace) {
    save_updater_file(client_hand_over("1.3.0", "/opt/poste/", "127.0.0.1:8081"));
    const auto read = read_updater_file();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->update_txt_url, "http://127.0.0.1:8081/kiolan/update.txt");
}

TEST_F(UpdaterFileWriterTest, AFolderWithALineBreakWritesNoFile) {
    // The refusal is reported by the return value, and no partial file is left behind.
    EXPECT_FALSE(save_updater_file(client_hand_over("1.3.0", "/opt/po\nste/")));
    EXPECT_FALSE(QFile::exists(folder.file(updater_file_name)));
}

TEST_F(UpdaterFileWriterTest, TheClientsFolderIsItsExecutablesFolder) {
    // Both the version and the folder come from the running client, as a real start-up would
    // supply them.
    save_updater_file(client_hand_over(client_version(), client_app_dir()));
    const QString app_dir = QCoreApplication::applicationDirPath() + "/";
    const auto read = read_updater_file();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->app_dir, app_dir);
    EXPECT_EQ(read->downloads_folder, app_dir + "updates/");
    EXPECT_EQ(read->application_version, "1.3.0") << "the project's version";
}

} // namespace
