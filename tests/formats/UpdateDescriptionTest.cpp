#include "formats/UpdateDescription.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class UpdateDescriptionTest : public ::testing::Test {
protected:
    std::optional<UpdateDescription> read_back(const QByteArray &bytes) const {
        QFile file(folder.file(update_description_name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return std::nullopt;
        file.close();
        return read_update_description(folder.file(update_description_name));
    }

    WorkingFolder folder;
};

// The bytes every published description has had: kept exactly, as clients and
// updaters already installed read them.
TEST_F(UpdateDescriptionTest, StoresFourCrLfLinesAndReadsThemBack) {
    const UpdateDescription offered{"2026-03-02", "1.4.0", "kiolan-1.4.0.zip"};
    const QByteArray bytes = update_description_bytes(offered);
    EXPECT_EQ(bytes, "[update]\r\nPublished=2026-03-02\r\nVersion=1.4.0\r\nArchive=kiolan-1.4.0.zip\r\n");
    const auto read = read_back(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->published, offered.published);
    EXPECT_EQ(read->version, offered.version);
    EXPECT_EQ(read->archive_name, offered.archive_name);
}

TEST_F(UpdateDescriptionTest, ReadsEachFieldFromItsLine) {
    struct Case {
        const char *label;
        QByteArray bytes;
        QByteArray version;
        QByteArray archive_name;
    };
    const Case cases[] = {
        {"other keys, LF line ends, header in capitals", "[UPDATE]\nDate=x\nV=2.0\nA=k.zip", "2.0", "k.zip"},
        {"values holding an equals sign", "[update]\r\n\r\nVersion=a=b=2.1\r\nArchive=x=k.zip\r\n", "2.1",
         "k.zip"},
        {"no archive line", "[update]\r\nPublished=2026-03-02\r\nVersion=2.2\r\n", "2.2", ""},
        {"a version longer than 49 bytes", "[update]\r\n\r\nVersion=" + QByteArray(60, '9') + "\r\n",
         QByteArray(49, '9'), ""},
    };
    for (const Case &c : cases) {
        const auto read = read_back(c.bytes);
        ASSERT_TRUE(read) << c.label;
        EXPECT_EQ(read->version, c.version) << c.label;
        EXPECT_EQ(read->archive_name, c.archive_name) << c.label;
    }
}

TEST_F(UpdateDescriptionTest, RefusesWhatIsNoDescription) {
    EXPECT_FALSE(read_update_description(folder.file("missing.txt")));
    for (const QByteArray &bytes : {QByteArray(), QByteArray("<html>\r\n"),
                                    QByteArray("[updater]\r\nVersion=1\r\n"), QByteArray("[update]")})
        EXPECT_FALSE(read_back(bytes)) << bytes.toStdString();
}

} // namespace
