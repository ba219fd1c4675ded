// The closes kept at a session's end and their replay on the real server:
// the window's thread keeps a close while the worker's replay waits on the
// database, and a replay whose kept connection was dropped writes on a new one.
#include "client/sessions/ChargeKeeper.h"
#include "client/database/DatabaseWorker.h"
#include "tests/support/ServerAdministrator.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include "tests/support/CaseLabelName.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <sys/mount.h>
#include <unistd.h>

namespace {

class ChargeKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.bind_test_database();
        sql.clear_tables();
    }
    // An open row of workstation 7; its id.
    int open_row() {
        sql.exec("INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
                 "status_resa) VALUES (7, 11, CURRENT_DATE, 600, 90, 0)");
        return sql.count("SELECT MAX(id_resa) FROM tab_resa");
    }
    QString row(int id_resa) {
        return sql
            .value(QString("SELECT CONCAT(duree_resa, ':', status_resa) FROM tab_resa WHERE id_resa = %1")
                       .arg(id_resa))
            .toString();
    }
    // A replay on the worker; what it left comes back in left.
    void replay_on(DatabaseWorker &worker) {
        worker.run(
            &receiver, [replay = charges.take_replay()](Database &db) mutable { return replay.run(db); },
            [this](const Outcome<ReplayLeft> &outcome) {
                if (outcome.ok())
                    left = outcome.value();
            });
    }

    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    ChargeKeeper charges;
    QObject receiver;
    std::optional<ReplayLeft> left;
};

// A read lock on the reservations (as a backup's global read lock holds every
// table) holds the worker's replay on its UPDATE: a
// session that ends meanwhile keeps its close at once, without waiting for
// the statement (the window's thread never waits on the database).
TEST_F(ChargeKeeperTest, KeepDoesNotWaitForAReplayHeldByTheDatabase) {
    const int first = open_row(), second = open_row();
    charges.keep({static_cast<std::uint32_t>(first), 3, ReservationStatus::charged});
    DatabaseSettings settings = test_database_settings();
    settings.read = 60;
    DatabaseWorker worker(settings, nullptr);
    ServerAdministrator admin = ServerAdministrator::over_socket();
    admin.lock_for_reads(sql.name(), "tab_resa");
    replay_on(worker);
    ASSERT_TRUE(admin.wait_until_read_lock_holds_a_statement(sql.name()));

    charges.keep({static_cast<std::uint32_t>(second), 5, ReservationStatus::charged});
    EXPECT_TRUE(admin.read_lock_holds_a_statement(sql.name()))
        << "the keep waited for the replay's statement";
    EXPECT_EQ(ChargeJournal().entries().size(), 2u);

    admin.unlock();
    worker.wait_until_idle();
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(left->empty());
    EXPECT_EQ(row(first), "3:1");
    // Kept after the replay read the journal: it waits for the next one.
    EXPECT_EQ(row(second), "90:0");
    EXPECT_EQ(ChargeJournal().entries(), (std::vector<ReservationClose>{{static_cast<std::uint32_t>(second),
                                                                         5, ReservationStatus::charged}}));
}

// The kept connection dropped since its last piece of work (a server's
// restart, a node's death, a network blip): the replay writes the close on a
// new connection all the same.
TEST_F(ChargeKeeperTest, ReplayWritesOnANewConnectionWhenTheKeptOneWasDropped) {
    const int id = open_row();
    DatabaseSettings settings = test_database_settings();
    settings.keep_connection = true;
    Database db(settings);
    int kept = 0;
    {
        const ScopedConnection connection(db);
        kept = db.first_row("SELECT CONNECTION_ID()")->single_integer();
    }
    ServerAdministrator::over_socket().run(QString("KILL CONNECTION %1").arg(kept));
    charges.keep({static_cast<std::uint32_t>(id), 4, ReservationStatus::charged});

    ChargeKeeper::Replay replay = charges.take_replay();
    EXPECT_TRUE(replay.run(db).empty());
    EXPECT_EQ(row(id), "4:1");
    EXPECT_TRUE(ChargeJournal().entries().empty());
}

// A file made read-only in place (bound over itself, read-only): it is read
// as before, and neither replaced nor removed. Only root can bind one.
class FileHeldReadOnly {
public:
    explicit FileHeldReadOnly(const QString &path) : path_(QFile::encodeName(path)) {
        held_ =
            ::geteuid() == 0 && ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (held_ &&
            ::mount(nullptr, path_.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            release();
    }
    ~FileHeldReadOnly() { release(); }
    FileHeldReadOnly(const FileHeldReadOnly &) = delete;
    FileHeldReadOnly &operator=(const FileHeldReadOnly &) = delete;
    bool held() const { return held_; }
    void release() {
        if (held_)
            ::umount2(path_.constData(), MNT_DETACH);
        held_ = false;
    }

private:
    QByteArray path_;
    bool held_ = false;
};

// The closes written, and a journal file that refuses to change: what the
// database holds since (the web application's own change of the row) is
// never overwritten by the same closes written again, and the file loses
// them once it can change.
TEST_F(ChargeKeeperTest, ClosesWrittenThatTheJournalCannotForgetAreNotWrittenAgain) {
    const int first = open_row(), second = open_row();
    charges.keep({static_cast<std::uint32_t>(first), 3, ReservationStatus::charged});
    charges.keep({static_cast<std::uint32_t>(second), 5, ReservationStatus::charged});
    FileHeldReadOnly file(folder.file(ChargeJournal::file_name));
    if (!file.held())
        GTEST_SKIP() << "only root can hold the journal read-only";
    Database db(test_database_settings());
    EXPECT_TRUE(charges.take_replay().run(db).empty());
    EXPECT_EQ(ChargeJournal().entries().size(), 2u);
    sql.exec(QString("UPDATE tab_resa SET duree_resa = 0, status_resa = 2 WHERE id_resa = %1").arg(first));

    EXPECT_TRUE(charges.take_replay().run(db).empty());
    EXPECT_EQ(row(first), "0:2");
    file.release();
    EXPECT_TRUE(charges.take_replay().run(db).empty());
    EXPECT_EQ(row(first), "0:2");
    EXPECT_EQ(row(second), "5:1");
    EXPECT_FALSE(QFile::exists(folder.file(ChargeJournal::file_name)));
}

// A session's row that could not be opened, kept by its key with its close:
// the replay opens it only when no INSERT of it landed meanwhile, never
// twice, and charges one row; copies an INSERT left are closed as unused.
struct LandedCase {
    const char *label;
    int copies_landed;
    QStringList rows; // "duree:status" in id order
};

void PrintTo(const LandedCase &c, std::ostream *os) {
    *os << c.label;
}

class KeyedReplayTest : public ChargeKeeperTest, public ::testing::WithParamInterface<LandedCase> {};

TEST_P(KeyedReplayTest, ARowKnownByItsKeyIsOpenedOnceAndChargedOnce) {
    const LandedCase c = GetParam();
    const ReservationKey key{7, 11, QDate(2026, 3, 2), 605};
    for (int i = 0; i < c.copies_landed; ++i)
        sql.exec("INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
                 "status_resa) VALUES (7, 11, '2026-03-02', 605, 90, 0)");
    charges.keep(KeyedRow{key, 90, ReservationStatus::open, true});
    charges.keep(KeyedRow{key, 4, ReservationStatus::charged, false});
    Database db(test_database_settings());
    EXPECT_TRUE(charges.take_replay().run(db).empty());
    QStringList rows;
    for (int i = 0; i < sql.count("SELECT COUNT(*) FROM tab_resa"); ++i)
        rows << sql.value(QString("SELECT CONCAT(duree_resa, ':', status_resa) FROM tab_resa WHERE "
                                  "id_computer_resa = 7 AND id_user_resa = 11 AND date_resa = '2026-03-02' "
                                  "AND debut_resa = 605 ORDER BY id_resa LIMIT %1, 1")
                              .arg(i))
                    .toString();
    EXPECT_EQ(rows, c.rows);
    EXPECT_TRUE(ChargeJournal().read()->empty());
}

INSTANTIATE_TEST_SUITE_P(Landed, KeyedReplayTest,
                         ::testing::Values(LandedCase{"no insert landed", 0, {"4:1"}},
                                           LandedCase{"the first insert landed", 1, {"4:1"}},
                                           LandedCase{"two copies landed", 2, {"0:2", "4:1"}}),
                         CaseLabelName());

} // namespace
