// The fault campaign's checker over workstation records and rows made by hand:
// each broken promise is counted under its letter, and a clean session, a
// session still running and what the client's own rules do are not violations.
#include "bench/CampaignChecker.h"
#include "bench/ServerConnection.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace {

// Wall-clock milliseconds since the Unix epoch, the unit in which record lines hold their times.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Writes the inputs of one checker run. open_row and close_row write tab_resa rows through
// station_, the workstations' account. record and journal write each workstation's files under a
// temporary folder. check() runs the checker through admin_.
class CampaignChecker : public ::testing::Test {
public:
    // A row opened by the workstations' account, as the client opens it; its id.
    int open_row(int computer, int user) {
        // Opens the row with duree 90 and status 0, as the client does before a session has been
        // charged.
        run(station_.get(),
            "INSERT INTO tab_resa (id_computer_resa, id_user_resa, duree_resa, status_resa) VALUES (" +
                std::to_string(computer) + ", " + std::to_string(user) + ", 90, 0)");
        // mysql_insert_id is per connection, so it must be read from station_, the connection that
        // ran the INSERT.
        return static_cast<int>(mysql_insert_id(station_.get()));
    }
    // Calling this twice on one row stands for a second close, as in the case that expects two
    // under 'a'.
    void close_row(int id, int duree, int status) {
        run(station_.get(), "UPDATE tab_resa SET duree_resa = " + std::to_string(duree) + ", status_resa = " +
                                std::to_string(status) + " WHERE id_resa = " + std::to_string(id));
    }
    // Lines of a workstation's record, "OFFSET_S EVENT FIELDS", OFFSET_S seconds from now.
    void record(int station, const std::vector<std::string> &lines) {
        // The folder is made on first use, so a workstation gets a folder only once a record or
        // journal line is written for it.
        QDir().mkpath(folder(station));
        QFile file(folder(station) + "/record.txt");
        // Append lets several calls build one record; check() appends each workstation's stop line
        // after the test's own lines.
        ASSERT_TRUE(file.open(QIODevice::Append));
        for (const std::string &line : lines) {
            const std::size_t space = line.find(' ');
            // The offset is scaled to milliseconds and added to base_: with base_ 1000000, "-10
            // boot" is written as "990000 boot".
            const std::int64_t at = base_ + std::stoll(line.substr(0, space)) * 1000;
            file.write((std::to_string(at) + line.substr(space) + "\n").c_str());
        }
    }
    // Row 0 is passed as text as well; the cases with ended_session(t, 0) use it for a session
    // that ran without a row.
    std::string row_text(int id) const { return std::to_string(id); }
    // A close kept in a workstation's charge journal, not yet written.
    void journal(int station, int id, int duree, int status) {
        QDir().mkpath(folder(station));
        QFile file(folder(station) + "/Journal_decomptes.txt");
        ASSERT_TRUE(file.open(QIODevice::Append));
        // One line per kept close, as "id duree status".
        file.write(QString("%1 %2 %3\n").arg(id).arg(duree).arg(status).toUtf8());
    }

protected:
    void SetUp() override {
        TestDatabase &sql = TestDatabase::instance();
        // Emptied so rows from earlier tests are not counted.
        sql.clear_tables();
        admin_ = bench::connect_utf8(bench::server_from_environment(), CLIENT_MULTI_STATEMENTS);
        // The admin connection comes from the environment and must first be switched to the test
        // database, with its name quoted in backticks.
        run(admin_.get(), "USE `" + sql.name().toStdString() + "`");
        create_write_log(admin_.get());
        // Emptied so that log entries from earlier tests are not checked.
        run(admin_.get(), "DELETE FROM campaign_resa_log");
        // Record lines name accounts by login ("type v1"), and rows name them by id; both accounts
        // used by the cases are here.
        run(admin_.get(), "INSERT INTO tab_user (id_user, login_user, status_user) VALUES (1, 'v1', 1), "
                          "(2, 'v2', 1), (2001, 's1', 3)");
        // Connects with the test database's own credentials, not the environment's server, so the
        // rows are written by the workstations' account.
        station_ = bench::connect_utf8(
            {sql.host().toStdString(), sql.user().toStdString(), sql.password().toStdString()});
        run(station_.get(), "USE `" + sql.name().toStdString() + "`");
    }

    // Called once per test, after the case has written its rows and records, because it appends
    // the stop lines that end the records.
    std::map<char, int> check() {
        // Every workstation stopped a minute from now: what was written now is not in flight.
        for (int station = 1; station <= 2; ++station)
            record(station, {"60 stop"});
        // Both workstation folders are checked from base_; the checker's per-promise counts are
        // returned.
        return check_campaign(admin_.get(), {folder(1).toStdString(), folder(2).toStdString()}, {}, {}, base_)
            .by_promise;
    }

private:
    static void run(MYSQL *m, const std::string &sql) { bench::run_or_throw(m, sql); }
    QString folder(int station) const { return dir_.path() + "/stations/" + QString::number(station); }

    QTemporaryDir dir_;
    // Taken when the fixture is built, so every offset in one test is relative to the same
    // instant.
    std::int64_t base_ = now_ms();
    bench::Connection admin_, station_;
};

struct CheckCase {
    const char *label;
    std::function<void(CampaignChecker &)> make;
    // An empty map means that no violation is expected.
    std::map<char, int> expected; // the letters not named are 0
};

void PrintTo(const CheckCase &c, std::ostream *os) {
    *os << c.label;
}

class CampaignCheckerCases : public CampaignChecker, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CampaignCheckerCases, CountsEachBrokenPromiseUnderItsLetter) {
    GetParam().make(*this);
    std::map<char, int> found = check();
    // Only these six letters are compared; found[letter] inserts 0 for a letter the checker did
    // not report, so a missing letter reads as zero.
    for (const char letter : {'a', 'b', 'c', 'd', 'e', 'r'}) {
        const auto e = GetParam().expected.find(letter);
        EXPECT_EQ(found[letter], e == GetParam().expected.end() ? 0 : e->second) << "promise " << letter;
    }
}

// A visitor session of account 1 on workstation 1 from -10 s to -5 s, on a row
// it opened, charged 3 minutes for 125 s.
void ended_session(CampaignChecker &t, int row, int station = 1, int from = -10, int to = -5) {
    // Writes a typed login, a start and an end on the given row. The default times place the
    // session 55 to 60 seconds before each workstation's stop at +60.
    const std::string r = t.row_text(row), s = std::to_string(from), e = std::to_string(to);
    t.record(station, {s + " type v1 right", s + " start visitor 1 " + r + " 0 0",
                       e + " end visitor 1 " + r + " 125 3 1"});
}

INSTANTIATE_TEST_SUITE_P(
    Records, CampaignCheckerCases,
    ::testing::Values(CheckCase{"a session closed once with its charge",
                                [](CampaignChecker &t) {
                                    // The control case: one close with the same 3 minutes as the
                                    // record's end, so nothing is counted.
                                    const int row = t.open_row(1, 1);
                                    t.close_row(row, 3, 1);
                                    ended_session(t, row);
                                },
                                {}},
                      CheckCase{"a row closed a second time with other minutes",
                                [](CampaignChecker &t) {
                                    const int row = t.open_row(1, 1);
                                    t.close_row(row, 3, 1);
                                    // Two closes with different minutes are counted 2 under 'a',
                                    // not 1.
                                    t.close_row(row, 4, 1);
                                    ended_session(t, row);
                                },
                                {{'a', 2}}},
                      CheckCase{"a row left open with no session on its workstation",
                                [](CampaignChecker &t) {
                                    // The row is left open while the record has only a boot, so it
                                    // is counted once under 'b'.
                                    t.open_row(1, 1);
                                    t.record(1, {"-10 boot"});
                                },
                                {{'b', 1}}},
                      CheckCase{"a session still running on its open row",
                                [](CampaignChecker &t) {
                                    const std::string row = t.row_text(t.open_row(1, 1));
                                    // The live line at +59 is one second before the stop, so the
                                    // session is still running and its open row is not a
                                    // violation.
                                    t.record(1, {"-10 type v1 right", "-10 start visitor 1 " + row + " 0 0",
                                                 "59 live visitor 1 " + row + " 300"});
                                },
                                {}},
                      CheckCase{"a session ended as the run stops, its close in its journal",
                                [](CampaignChecker &t) {
                                    const int row = t.open_row(1, 1);
                                    // The close is kept only in the journal; the end at +59 is
                                    // just before the stop, so the close counts as in flight.
                                    t.journal(1, row, 3, 1);
                                    const std::string r = t.row_text(row);
                                    t.record(1, {"-10 type v1 right", "-10 start visitor 1 " + r + " 0 0",
                                                 "59 end visitor 1 " + r + " 125 3 1"});
                                },
                                {}},
                      CheckCase{"a session ended long before the run stops, its row left open",
                                [](CampaignChecker &t) {
                                    // Same journal as the case above, but the end is at -5, long
                                    // before the stop, so the open row counts under both 'a' and
                                    // 'b'.
                                    const int row = t.open_row(1, 1);
                                    t.journal(1, row, 3, 1);
                                    ended_session(t, row);
                                },
                                {{'a', 1}, {'b', 1}}},
                      CheckCase{"a session of an account nobody typed",
                                [](CampaignChecker &t) {
                                    const int row = t.open_row(1, 1);
                                    t.close_row(row, 3, 1);
                                    // The typed login is v2 while the session is account 1's,
                                    // which is counted under 'c'.
                                    t.record(1, {"-10 type v2 right",
                                                 "-10 start visitor 1 " + t.row_text(row) + " 0 0",
                                                 "-5 end visitor 1 " + t.row_text(row) + " 125 3 1"});
                                },
                                {{'c', 1}}},
                      CheckCase{"the row of an ended session picked up as a new session",
                                [](CampaignChecker &t) {
                                    // Its close kept and written late, over the new session's.
                                    const int row = t.open_row(1, 1);
                                    // The second close, with 1 minute, overwrites the first
                                    // session's 3 minutes; the record then picks the same row up
                                    // again at -10.
                                    t.close_row(row, 3, 1);
                                    t.close_row(row, 1, 1);
                                    ended_session(t, row, 1, -20, -15);
                                    const std::string r = t.row_text(row);
                                    t.record(1, {"-10 found " + r + " 1", "-10 start visitor 1 " + r + " 0 0",
                                                 "-5 end visitor 1 " + r + " 30 1 1"});
                                },
                                {{'a', 3}, {'c', 1}}},
                      CheckCase{"one account in sessions on two workstations at once",
                                [](CampaignChecker &t) {
                                    // Account 1's sessions overlap from -8 to -5 on the two
                                    // workstations, which is counted once under 'd'.
                                    const int first = t.open_row(1, 1), second = t.open_row(2, 1);
                                    t.close_row(first, 3, 1);
                                    t.close_row(second, 3, 1);
                                    ended_session(t, first, 1, -10, -5);
                                    ended_session(t, second, 2, -8, -3);
                                },
                                {{'d', 1}}},
                      CheckCase{"a charge on a row no session ran on",
                                [](CampaignChecker &t) {
                                    // Charged 5 minutes while the record shows only a boot, so no
                                    // session ran on the row; counted under 'e'.
                                    t.close_row(t.open_row(1, 1), 5, 1);
                                    t.record(1, {"-10 boot"});
                                },
                                {{'e', 1}}},
                      CheckCase{"a session run without a row after a refused INSERT",
                                [](CampaignChecker &t) { ended_session(t, 0); },
                                {{'r', 1}}},
                      CheckCase{"a session run without the row its login opened, left open",
                                [](CampaignChecker &t) {
                                    // The row opened for the login stays open while the session
                                    // runs on row 0, so it counts under 'a' and 'b', not 'r'.
                                    t.open_row(1, 1);
                                    ended_session(t, 0);
                                },
                                {{'a', 1}, {'b', 1}}},
                      CheckCase{"a session run without the row its login opened, closed as unused once found",
                                [](CampaignChecker &t) {
                                    // The same row, closed with 0 minutes and status 2, leaves
                                    // only the session without a row, counted under 'r'.
                                    t.close_row(t.open_row(1, 1), 0, 2);
                                    ended_session(t, 0);
                                },
                                {{'r', 1}}}),
    CaseLabelName());

} // namespace
