// The database worker against the test server: work runs on its thread in the
// order asked, outcomes and errors come back on the window's thread.
#include "client/database/DatabaseWorker.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Writes a registration of that name on a connection of its own; its id, -1 when the statement fails.
std::int32_t add_registration(Database &db, const QString &nom_inscription_user) {
    // The connection opens and closes within this call, so each piece of work holds a connection
    // only while it runs.
    const ScopedConnection connection(db);
    return db
        .insert_with_id("INSERT INTO `tab_inscription_user` (`nom_inscription_user`) VALUES ('%s')",
                        nom_inscription_user)
        .value_or(-1);
}

// The single column of the first row read as a number; -1 without a row.
std::int32_t first_number(Database &db, StatementTemplate<> statement) {
    const ScopedConnection connection(db);
    const RowAnswer row = db.first_row(statement);
    // On a non-numeric text, single_integer raises; the error test relies on this.
    return row ? row->single_integer() : -1;
}

class DatabaseWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.clear_tables();
        folder.bind_test_database();
    }

    WorkingFolder folder;
    TestDatabase &server = TestDatabase::instance();
    QObject window;
    QStringList shown;
    // Declared last so that it is destroyed first, before shown and window, which its callbacks
    // use.
    std::unique_ptr<DatabaseWorker> worker = std::make_unique<DatabaseWorker>(
        test_database_settings(), [this](const QString &text) { shown << text; });
};

TEST_F(DatabaseWorkerTest, WorkRunsInOrderAwayFromTheWindowAndComesBackOnItsThread) {
    const std::thread::id window_thread = std::this_thread::get_id();
    const QStringList names{"Mairie", "École", "Médiathèque", "Cyber-base", "Annexe"};
    // Atomic because the work runs on the worker thread. The done counters are plain because done
    // runs on the window's thread.
    std::atomic<int> work_on_window_thread = 0;
    int done_off_window_thread = 0;
    QStringList names_done;
    std::vector<std::int32_t> ids;

    for (const QString &name : names)
        worker->run(
            &window,
            [&work_on_window_thread, window_thread, name](Database &db) {
                work_on_window_thread += std::this_thread::get_id() == window_thread;
                return add_registration(db, name);
            },
            [&, name](Outcome<std::int32_t> outcome) {
                done_off_window_thread += std::this_thread::get_id() != window_thread;
                names_done << name;
                ASSERT_TRUE(outcome.ok()) << outcome.error_text().toStdString();
                ids.push_back(outcome.value());
            });
    EXPECT_EQ(worker->pending(), names.size());
    // The checks below expect every done callback to have run once this returns.
    worker->wait_until_idle();

    EXPECT_EQ(worker->pending(), 0);
    EXPECT_EQ(work_on_window_thread, 0);
    EXPECT_EQ(done_off_window_thread, 0);
    EXPECT_EQ(names_done, names);
    // Work inserted in queue order gets increasing ids. GROUP_CONCAT ordered by id then gives back
    // the names in the order they were queued.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && ids.front() > 0);
    EXPECT_EQ(server
                  .value("SELECT GROUP_CONCAT(`nom_inscription_user` ORDER BY `id_inscription_user`) FROM "
                         "`tab_inscription_user`")
                  .toString(),
              names.join(','));
    EXPECT_TRUE(shown.isEmpty());
}

// Reading a text column as a number raises inside the work; the worker shows it
// once, hands back an outcome that is not ok and goes on with the next work.
TEST_F(DatabaseWorkerTest, ErrorRaisedByWorkIsShownOnceAndTheOutcomeIsNotOk) {
    // Id 4 is the only row, so both pieces of work read it.
    server.exec("INSERT INTO `tab_inscription_user` (`id_inscription_user`, `nom_inscription_user`) VALUES "
                "(4, 'Mairie')");
    std::optional<Outcome<std::int32_t>> failed, next;
    // -1 marks that done has not run yet.
    qsizetype shown_before_done = -1;

    worker->run(
        &window,
        [](Database &db) {
            return first_number(db, "SELECT `nom_inscription_user` FROM `tab_inscription_user`");
        },
        [&](Outcome<std::int32_t> outcome) {
            // A count of 1 here shows the error was displayed before the outcome was handed back.
            shown_before_done = shown.size();
            failed = std::move(outcome);
        });
    worker->run(
        &window,
        [](Database &db) {
            return first_number(db, "SELECT `id_inscription_user` FROM `tab_inscription_user`");
        },
        [&](Outcome<std::int32_t> outcome) { next = std::move(outcome); });
    worker->wait_until_idle();

    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok());
    EXPECT_EQ(failed->error_text(), "'Mairie' is not a valid integer value");
    EXPECT_EQ(shown, QStringList{failed->error_text()});
    EXPECT_EQ(shown_before_done, 1);
    ASSERT_TRUE(next && next->ok());
    EXPECT_EQ(next->value(), 4);
}

// The work itself still runs: only the hand-back is skipped.
TEST_F(DatabaseWorkerTest, DoneIsNotCalledOnceTheReceiverIsGone) {
    auto receiver = std::make_unique<QObject>();
    bool done_called = false;

    worker->run(
        receiver.get(), [](Database &db) { return add_registration(db, "Sans fenêtre"); },
        [&](Outcome<std::int32_t>) { done_called = true; });
    // The receiver is destroyed before waiting, so it is gone before done could be delivered.
    receiver.reset();
    worker->wait_until_idle();

    EXPECT_EQ(worker->pending(), 0);
    EXPECT_FALSE(done_called);
    EXPECT_EQ(server.count(
                  "SELECT COUNT(*) FROM `tab_inscription_user` WHERE `nom_inscription_user`='Sans fenêtre'"),
              1);
}

TEST_F(DatabaseWorkerTest, DestroyingTheWorkerDropsQueuedWorkAndWaitsForTheRunningOne) {
    // The latch makes sure the first work is running before the second is queued and the worker
    // destroyed.
    std::latch started(1);
    std::atomic<bool> queued_work_ran = false;
    bool done_called = false;

    worker->run(
        &window,
        [&started](Database &db) {
            const ScopedConnection connection(db);
            started.count_down();
            // Still running when the worker is destroyed.
            db.first_row("SELECT SLEEP(0.5)");
            db.write("INSERT INTO `tab_inscription_user` (`nom_inscription_user`) VALUES ('%s')",
                     QString("En cours"));
        },
        [&](Outcome<std::monostate>) { done_called = true; });
    started.wait();
    worker->run(
        &window, [&queued_work_ran](Database &) { queued_work_ran = true; },
        [&](Outcome<std::monostate>) { done_called = true; });
    // Destruction waits for the running work, so its insert lands, and drops the queued work
    // unrun.
    worker.reset();

    EXPECT_EQ(
        server.count("SELECT COUNT(*) FROM `tab_inscription_user` WHERE `nom_inscription_user`='En cours'"),
        1);
    // Any done callbacks that were posted are delivered here; none may arrive.
    QCoreApplication::processEvents();
    EXPECT_FALSE(queued_work_ran);
    EXPECT_FALSE(done_called);
}

} // namespace
