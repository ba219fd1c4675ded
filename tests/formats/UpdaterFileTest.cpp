#include "formats/UpdaterFile.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const UpdaterFile poste{"/opt/poste/", "1.3.0", "/opt/poste/updates/",
                        "http://db.espace.example/kiolan/update.txt"};

// The bytes both programs have always exchanged: kept exactly, as a workstation
// may hold a file written by an earlier client, and an earlier relevo may read ours.
const QByteArray poste_bytes = "[updater]\r\n"
                               "AppDir=/opt/poste/\r\n"
                               "AutorName=Kiolan developers\r\n"
                               "CollectivityName=Kiolan\r\n"
                               "ApplicationName=Kiolan\r\n"
                               "ApplicationVersion=1.3.0\r\n"
                               "DownloadsFolder=/opt/poste/updates/\r\n"
                               "URL=http://db.espace.example/kiolan/update.txt\r\n"
                               "[/updater]";

class UpdaterFileTest : public ::testing::Test {
protected:
    QByteArray stored() const {
        QFile file(folder.file(updater_file_name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::optional<UpdaterFile> read_back(const QByteArray &bytes) const {
        QFile file(folder.file(updater_file_name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return std::nullopt;
        file.close();
        return read_updater_file(folder.file(updater_file_name));
    }

    WorkingFolder folder;
};

TEST_F(UpdaterFileTest, StoresNineCrLfLinesAndReadsThemBack) {
    ASSERT_TRUE(save_updater_file(poste));
    EXPECT_EQ(stored(), poste_bytes);
    const auto read = read_updater_file();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->app_dir, poste.app_dir);
    EXPECT_EQ(read->application_version, poste.application_version);
    EXPECT_EQ(read->downloads_folder, poste.downloads_folder);
    EXPECT_EQ(read->update_txt_url, poste.update_txt_url);
}

TEST_F(UpdaterFileTest, ReplacesAnEarlierFileWhole) {
    UpdaterFile longer = poste;
    longer.app_dir = "/srv/ancien/dossier/tres/long/";
    longer.application_version = "1.2.9-with-a-much-longer-version-text";
    ASSERT_TRUE(save_updater_file(longer));
    ASSERT_TRUE(save_updater_file(poste));
    EXPECT_EQ(stored(), poste_bytes);
}

TEST_F(UpdaterFileTest, AValueWithALineBreakWritesNothing) {
    const std::vector<UpdaterFile> broken{
        {"/opt/po\nste/", "1.3.0", "/opt/poste/updates/", "http://h/kiolan/update.txt"},
        {"/opt/poste/", "1.3\r.0", "/opt/poste/updates/", "http://h/kiolan/update.txt"},
        {"/opt/poste/", "1.3.0", "/opt/poste/up\ndates/", "http://h/kiolan/update.txt"},
        {"/opt/poste/", "1.3.0", "/opt/poste/updates/", "http://h\r\n/kiolan/update.txt"},
    };
    for (const UpdaterFile &values : broken) {
        EXPECT_FALSE(updater_file_bytes(values)) << values.app_dir.toStdString();
        EXPECT_FALSE(save_updater_file(values));
        EXPECT_FALSE(QFile::exists(folder.file(updater_file_name)));
    }
}

// Each value is the text after the last "=" of its own line, however the lines
// around it are written.
TEST_F(UpdaterFileTest, ReadsEachFieldFromItsLine) {
    struct Case {
        const char *label;
        QByteArray bytes;
        const char *app_dir;
        QByteArray version;
        const char *downloads_folder;
        const char *url;
    };
    const Case cases[] = {
        {"as written", poste_bytes, "/opt/poste/", "1.3.0", "/opt/poste/updates/",
         "http://db.espace.example/kiolan/update.txt"},
        {"lines ending in LF, header in capitals, other keys",
         "[UPDATER]\nA=/a\nB=\nC=\nD=\nE=2.0\nF=/a/dl\nG=http://x/kiolan/update.txt\n", "/a/", "2.0",
         "/a/dl/", "http://x/kiolan/update.txt"},
        {"values holding an equals sign",
         "[updater]\r\nAppDir=/x=/opt/\r\n\r\n\r\n\r\nV=build=nightly=1.3.1\r\n"
         "D=/opt/updates/\r\nURL=http://db.example/?a=b/kiolan/update.txt",
         "/opt/", "1.3.1", "/opt/updates/", "b/kiolan/update.txt"},
        {"a version longer than 49 bytes",
         "[updater]\r\nA=/a/\r\n\r\n\r\n\r\nV=" + QByteArray(60, '7') + "\r\nD=/a/u/\r\nU=u", "/a/",
         QByteArray(49, '7'), "/a/u/", "u"},
    };
    for (const Case &c : cases) {
        const auto read = read_back(c.bytes);
        ASSERT_TRUE(read) << c.label;
        EXPECT_EQ(read->app_dir, c.app_dir) << c.label;
        EXPECT_EQ(read->application_version, c.version) << c.label;
        EXPECT_EQ(read->downloads_folder, c.downloads_folder) << c.label;
        EXPECT_EQ(read->update_txt_url, c.url) << c.label;
    }
}

TEST_F(UpdaterFileTest, RefusesWhatIsNoHandOverFile) {
    EXPECT_FALSE(read_updater_file(folder.file("missing.txt")));
    const QByteArray refused[] = {
        "",
        "[update]\r\nAppDir=/opt/poste/\r\n",
        QByteArray(poste_bytes).replace("AppDir=/opt/poste/", "AppDir=poste/"),
        QByteArray(poste_bytes).replace("DownloadsFolder=/opt/poste/updates/", "DownloadsFolder=updates/"),
        "[updater]\r\nAppDir=/opt/poste/",
    };
    for (const QByteArray &bytes : refused)
        EXPECT_FALSE(read_back(bytes)) << bytes.toStdString();
}

} // namespace
