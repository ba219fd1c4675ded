// The worker's connection in both modes against the test server: kept from
// one piece of work to the next, or one per piece; the server sees the same
// statements in the same order either way, and a connection the server drops
// costs at most one failed piece.
#include "client/database/DatabaseWorker.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/GeneralLog.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct ModeCase {
    const char *label;
    bool keep_connection;
};

void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.label;
}

class KeptConnectionTest : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        server.clear_tables();
        folder.bind_test_database();
        DatabaseSettings settings;
        settings.keep_connection = GetParam().keep_connection;
        worker.emplace(settings, [](const QString &) {});
    }

    // Runs one piece of work that writes a registration of that name; whether it was written.
    bool add_registration(const QString &name) {
        std::optional<bool> written;
        worker->run(
            &window,
            [name](Database &db) {
                const ScopedConnection connection(db);
                return db.write("INSERT INTO `tab_inscription_user` (`nom_inscription_user`) VALUES ('%s')",
                                name);
            },
            [&written](const Outcome<bool> &outcome) { written = outcome.ok() && outcome.value(); });
        worker->wait_until_idle();
        return written.value_or(false);
    }

    // The server's id of the connection that serves the next piece of work.
    std::int32_t connection_id() {
        std::int32_t id = -1;
        worker->run(
            &window,
            [](Database &db) {
                const ScopedConnection connection(db);
                const RowAnswer row = db.first_row("SELECT CONNECTION_ID()");
                return row ? row->single_integer() : -1;
            },
            [&id](const Outcome<std::int32_t> &outcome) { id = outcome.ok() ? outcome.value() : -1; });
        worker->wait_until_idle();
        return id;
    }

    TestDatabase &server = TestDatabase::instance();
    WorkingFolder folder;
    QObject window;
    std::optional<DatabaseWorker> worker;
};

TEST_P(KeptConnectionTest, ConnectionsMadeDifferButTheStatementsAndTheirOrderStay) {
    const QStringList names{"Mairie", "Ecole", "Annexe"};
    GeneralLog log;
    log.start();
    for (const QString &name : names)
        ASSERT_TRUE(add_registration(name));
    log.stop();

    const int connections = log.connections_made_to(server.name());
    EXPECT_EQ(connections, GetParam().keep_connection ? 1 : 3);
    QStringList settings, work;
    for (const QString &statement : log.statements_on(server.name()))
        (statement.startsWith("SET SESSION sql_mode=") ? settings : work) << statement;
    // The session setting once per connection, before its first piece.
    EXPECT_EQ(settings.size(), connections);
    QStringList expected;
    for (const QString &name : names)
        expected
            << QString("INSERT INTO `tab_inscription_user` (`nom_inscription_user`) VALUES ('%1')").arg(name);
    EXPECT_EQ(work, expected);
}

// As a server's restart does, the server ends the connection between two
// pieces: the next piece may fail, the one after it is written.
TEST_P(KeptConnectionTest, AConnectionTheServerEndsCostsAtMostOnePieceOfWork) {
    ASSERT_TRUE(add_registration("avant"));
    const std::int32_t id = connection_id();
    ASSERT_GT(id, 0);
    // The workstation's account may end its own connections. One per piece of
    // work is closed already, but the server may still be ending its thread,
    // so the KILL may find it: only the kept one must be found.
    Database other;
    {
        const ScopedConnection connection(other);
        ASSERT_TRUE(connection.connected());
        const bool killed = other.write("KILL CONNECTION %d", id);
        if (GetParam().keep_connection) {
            EXPECT_TRUE(killed);
        }
    }

    std::vector<bool> written;
    for (const char *name : {"après 1", "après 2", "après 3"})
        written.push_back(add_registration(name));

    EXPECT_TRUE(written[1] && written[2]);
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_inscription_user`"), 3 + (written[0] ? 1 : 0));
    if (!GetParam().keep_connection) {
        EXPECT_TRUE(written[0]);
    }
}

// A kept connection that lay unused is pinged first: one the server ended meanwhile costs no piece.
TEST_P(KeptConnectionTest, AConnectionEndedWhileUnusedCostsNoPieceOfWork) {
    if (!GetParam().keep_connection)
        GTEST_SKIP() << "each piece opens its own connection";
    ASSERT_TRUE(add_registration("avant"));
    const std::int32_t id = connection_id();
    ASSERT_GT(id, 0);
    Database other;
    {
        const ScopedConnection connection(other);
        ASSERT_TRUE(other.write("KILL CONNECTION %d", id));
    }
    std::this_thread::sleep_for(Database::idle_ping + std::chrono::seconds(1));

    EXPECT_TRUE(add_registration("après"));
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptConnectionTest,
                         ::testing::Values(ModeCase{"kept", true}, ModeCase{"per_work", false}),
                         CaseLabelName());

} // namespace
