/*
 * Checks CurlDownloader against a loopback HTTP server. A body no longer than the limit is saved
 * whole, while a longer one gives too_large and leaves no file. An answer that never ends is cut
 * off at the limit. One server serves every limit case, and each case publishes its own body under
 * the same name.
 */
#include "platform/Downloader.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct LimitCase {
    const char *label;
    qint64 body_bytes;
    qint64 max_bytes;
    platform::DownloadResult result;
};

void PrintTo(const LimitCase &c, std::ostream *os) {
    *os << c.label;
}

class DownloadLimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
    // The server is made once for the suite and deleted after its last case; each test still gets
    // its own scratch folder.
    static void SetUpTestSuite() { server = new LoopbackHttpServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static inline LoopbackHttpServer *server = nullptr;
    QTemporaryDir scratch;
};

// http.server announces each file's length: a longer one is refused before its body comes.
TEST_P(DownloadLimitTest, SavesWhatFitsAndRefusesWhatDoesNot) {
    const LimitCase c = GetParam();
    ASSERT_TRUE(server->running());
    server->publish("body", QByteArray(c.body_bytes, 'b'));
    platform::CurlDownloader downloader;
    const QString file = scratch.filePath("body");
    // The limit is inclusive: 65536 bytes under a 65536 limit are saved, and 65537 are refused.
    EXPECT_EQ(downloader.download(server->url("body"), file, 5, c.max_bytes), c.result);
    // A file must exist exactly when the result is saved, so a refused download leaves nothing
    // behind.
    EXPECT_EQ(QFile::exists(file), c.result == platform::DownloadResult::saved);
    if (c.result == platform::DownloadResult::saved) {
        EXPECT_EQ(QFile(file).size(), c.body_bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DownloadLimitTest,
    ::testing::Values(LimitCase{"empty", 0, 10, platform::DownloadResult::saved},
                      LimitCase{"just the limit", 65536, 65536, platform::DownloadResult::saved},
                      LimitCase{"one byte over", 65537, 65536, platform::DownloadResult::too_large},
                      LimitCase{"far over", 4 * 1024 * 1024, 65536, platform::DownloadResult::too_large}),
    CaseLabelName());

TEST(EndlessDownloadTest, StopsAtTheLimitLeavingNoFile) {
    // This server answers with a body that does not stop, so only the byte limit can end the
    // download.
    LoopbackHttpServer endless(LoopbackHttpServer::Answers::endless);
    ASSERT_TRUE(endless.running());
    const QTemporaryDir scratch;
    platform::CurlDownloader downloader;
    EXPECT_EQ(
        downloader.download(endless.url("kiolan/update.txt"), scratch.filePath("update.txt"), 60, 65536),
        platform::DownloadResult::too_large);
    EXPECT_FALSE(QFile::exists(scratch.filePath("update.txt")));
    // sent must be known and under 64 MiB, showing the client hung up rather than reading on
    // without end.
    const auto sent = endless.bytes_sent_before_hang_up();
    ASSERT_TRUE(sent);
    EXPECT_LT(*sent, 64 * 1024 * 1024);
}

} // namespace
