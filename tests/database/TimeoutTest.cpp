// A database host that refuses or never answers fails connect instead of
// freezing the kiosk, and a statement whose answer does not come fails too.
#include "tests/database/AccesBddFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The port the client library connects to (its default, as the test server's environment sets it).
quint16 database_port() {
    return qgetenv("MYSQL_TCP_PORT").toUShort();
}

// A listening socket that never accepts nor answers: the kernel completes the
// TCP handshake from its backlog, and no greeting ever comes.
class SilentHost {
public:
    SilentHost(const char *address, quint16 port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        listening_ =
            fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0;
    }
    ~SilentHost() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentHost(const SilentHost &) = delete;
    SilentHost &operator=(const SilentHost &) = delete;
    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

class TimeoutTest : public AccesBddFixture {
protected:
    void SetUp() override {
        AccesBddFixture::SetUp();
        auto &settings = fake.platform().settings;
        settings.db_connect_timeout = 1;
        settings.db_read_timeout = 1;
        settings.db_write_timeout = 1;
    }
    void point_at(const QString &host) {
        const TestDatabase &t = TestDatabase::instance();
        ASSERT_EQ(db.write_db_config(t.name(), host, t.user(), t.password()), 1);
    }
};

// The test server listens on 127.0.0.1 only; the rest of 127/8 is loopback with nothing on that port.
TEST_F(TimeoutTest, RefusedConnectionGivesOne) {
    point_at("127.0.0.2");
    EXPECT_EQ(db.connect(), 1);
    EXPECT_FALSE(db.write("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")));
}

TEST_F(TimeoutTest, HostThatNeverAnswersGivesOne) {
    const SilentHost silent("127.0.0.3", database_port());
    ASSERT_TRUE(silent.listening());
    point_at("127.0.0.3");

    EXPECT_EQ(db.connect(), 1);
    EXPECT_FALSE(db.first_row("SELECT 1").has_value());
}

TEST_F(TimeoutTest, AnswerThatNeverComesFailsTheStatement) {
    ASSERT_EQ(db.connect(), 0);
    EXPECT_FALSE(db.first_row("SELECT SLEEP(30)").has_value());
    db.disconnect();
}

} // namespace
