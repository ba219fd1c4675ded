#include "client/plans/PlanStatuses.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plan's validity columns as the web application stores them.
struct Validity {
    const char *start; // date_debut_forfait
    int illimite;      // temps_forfait_illimite
    int nombre;        // nombre_duree_forfait
    int unite;         // unite_duree_forfait
};

class PlanStatuses : public ::testing::Test {
protected:
    void SetUp() override {
        folder.bind_test_database();
        db().clear_tables();
    }

    static TestDatabase &db() { return TestDatabase::instance(); }

    static int add_plan(const QString &name, int status, const Validity &v) {
        db().exec(QString("INSERT INTO tab_forfait (nom_forfait, status_forfait, date_debut_forfait, "
                          "temps_forfait_illimite, nombre_duree_forfait, unite_duree_forfait) "
                          "VALUES ('%1', %2, '%3', %4, %5, %6)")
                      .arg(name)
                      .arg(status)
                      .arg(v.start)
                      .arg(v.illimite)
                      .arg(v.nombre)
                      .arg(v.unite));
        return db().count("SELECT LAST_INSERT_ID()");
    }

    static int status_of(int id_forfait) {
        return db().count(
            QString("SELECT status_forfait FROM tab_forfait WHERE id_forfait=%1").arg(id_forfait));
    }

    void set_today(const char *date) { today = QDate::fromString(date, "yyyy-MM-dd"); }

    // Whether every statement ran.
    bool refresh() {
        Database database{test_database_settings()};
        return refresh_plan_statuses(database, today);
    }

    WorkingFolder folder;
    QDate today;
};

struct StatusCase {
    const char *label;
    const char *today;
    int status;
    Validity validity;
    int expected;
};

void PrintTo(const StatusCase &c, std::ostream *os) {
    *os << c.label;
}

class PlanStatusRule : public PlanStatuses, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(PlanStatusRule, FollowsTheDates) {
    const StatusCase &c = GetParam();
    set_today(c.today);
    const int id = add_plan("Forfait", c.status, c.validity);

    EXPECT_TRUE(refresh());

    EXPECT_EQ(status_of(id), c.expected);
}

constexpr int limited = 0, unlimited = 1;
constexpr int days = 1, weeks = 2, months = 3;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PlanStatusRule, ::testing::Values(
    StatusCase{"in force, starting tomorrow",                  "2026-03-02", 1, {"2026-03-03", unlimited,          0,   days}, 0},
    StatusCase{"30 days, on its start date",                   "2026-03-02", 0, {"2026-03-02",   limited,         30,   days}, 1},
    StatusCase{"30 days, 29th day after the start",            "2026-03-31", 1, {"2026-03-02",   limited,         30,   days}, 1},
    StatusCase{"30 days, 30th day after the start",            "2026-04-01", 1, {"2026-03-02",   limited,         30,   days}, 2},
    StatusCase{"2 weeks, 13 days after the start",             "2026-03-15", 1, {"2026-03-02",   limited,          2,  weeks}, 1},
    StatusCase{"2 weeks, 14 days after the start",             "2026-03-16", 1, {"2026-03-02",   limited,          2,  weeks}, 2},
    StatusCase{"1 month from 31 January, 27 February",         "2026-02-27", 1, {"2026-01-31",   limited,          1, months}, 1},
    StatusCase{"1 month from 31 January, 28 February",         "2026-02-28", 1, {"2026-01-31",   limited,          1, months}, 2},
    StatusCase{"not started, already over",                    "2026-03-02", 0, {"2026-01-01",   limited,          5,   days}, 2},
    StatusCase{"unlimited with a short duration, ended",       "2026-03-02", 2, {"2020-01-01", unlimited,          1,   days}, 1},
    StatusCase{"unlimited with a short duration, not started", "2026-03-02", 0, {"2020-01-01", unlimited,          1,   days}, 1},
    StatusCase{"ended, then lengthened",                       "2026-03-02", 2, {"2026-01-15",   limited,         60,   days}, 1},
    StatusCase{"status 3, starting tomorrow",                  "2026-03-02", 3, {"2026-03-03", unlimited,          0,   days}, 3},
    StatusCase{"status 3, ended",                              "2026-03-02", 3, {"2020-01-01",   limited,          1,   days}, 3},
    StatusCase{"status 9, in force by its dates",              "2026-03-02", 9, {"2020-01-01", unlimited,          0,   days}, 9},
    // Dates that do not settle the status leave it as it is, except a start still ahead.
    StatusCase{"unknown unit, not in force",                   "2026-03-02", 0, {"2026-01-01",   limited,         30,      4}, 0},
    StatusCase{"unknown unit, ended",                          "2026-03-02", 2, {"2026-01-01",   limited,         30,      0}, 2},
    StatusCase{"unknown unit, in force",                       "2026-03-02", 1, {"2026-01-01",   limited,         30,      4}, 1},
    StatusCase{"unknown unit, starting tomorrow",              "2026-03-02", 1, {"2026-03-03",   limited,         30,      4}, 0},
    StatusCase{"end date beyond the calendar",                 "2026-03-02", 0, {"2026-01-01",   limited, 2000000000,   days}, 0},
    StatusCase{"unlimited mark 2, not in force",               "2026-03-02", 0, {"2026-01-01",         2,         30,   days}, 0},
    StatusCase{"unlimited mark -1, ended",                     "2026-03-02", 2, {"2020-01-01",        -1,          0,   days}, 2},
    StatusCase{"zero start date, not in force",                "2026-03-02", 0, {"0000-00-00", unlimited,          0,   days}, 0},
    StatusCase{"zero start date, limited, ended",              "2026-03-02", 2, {"0000-00-00",   limited,         30,   days}, 2}
), CaseLabelName());
// clang-format on

// Records every UPDATE of a plan row, so that a test can see which rows were written.
class WrittenPlans {
public:
    WrittenPlans() {
        TestDatabase::instance().exec("CREATE TABLE IF NOT EXISTS plan_writes (id_forfait INT)");
        TestDatabase::instance().exec("CREATE TRIGGER plan_written BEFORE UPDATE ON tab_forfait FOR EACH ROW "
                                      "INSERT INTO plan_writes VALUES (OLD.id_forfait)");
    }
    ~WrittenPlans() {
        TestDatabase::instance().exec("DROP TRIGGER IF EXISTS plan_written");
        TestDatabase::instance().exec("DROP TABLE IF EXISTS plan_writes");
    }
    bool any() const {
        return TestDatabase::instance().value("SELECT id_forfait FROM plan_writes").isValid();
    }
    void forget() const { TestDatabase::instance().exec("DELETE FROM plan_writes"); }
};

TEST_F(PlanStatuses, TenPlansAreAllSetInOneRunAndASecondRunWritesNothing) {
    set_today("2026-03-02");
    struct Planned {
        const char *name;
        int status;
        Validity validity;
        int expected;
    };
    // Names sort as listed: an unlimited plan is followed by limited plans whose end has passed.
    const Planned plans[] = {
        {"A illimite", 0, {"2025-06-01", unlimited, 0, days}, 1},
        {"B termine", 1, {"2025-06-01", limited, 10, days}, 2},
        {"C termine", 0, {"2025-06-01", limited, 3, weeks}, 2},
        {"D demain", 1, {"2026-03-03", limited, 1, months}, 0},
        {"E demain", 2, {"2026-03-03", unlimited, 0, days}, 0},
        {"F en cours", 0, {"2026-02-15", limited, 1, months}, 1},
        {"G en cours", 2, {"2026-02-20", limited, 2, weeks}, 1},
        {"H fini hier", 1, {"2026-02-01", limited, 29, days}, 2},
        {"I illimite", 2, {"2026-03-02", unlimited, 0, days}, 1},
        {"J plus tard", 1, {"2027-01-01", unlimited, 0, days}, 0},
    };
    std::vector<int> ids;
    for (const Planned &p : plans)
        ids.push_back(add_plan(p.name, p.status, p.validity));
    WrittenPlans writes;

    EXPECT_TRUE(refresh());

    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(status_of(ids[i]), plans[i].expected) << plans[i].name;

    writes.forget();
    EXPECT_TRUE(refresh());

    EXPECT_FALSE(writes.any());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(status_of(ids[i]), plans[i].expected) << plans[i].name;
}

TEST_F(PlanStatuses, UnchangedStatusesAreNotWritten) {
    set_today("2026-03-02");
    add_plan("En cours", 1, {"2026-01-01", limited, 3, months});
    add_plan("A venir", 0, {"2026-04-01", unlimited, 0, days});
    add_plan("Fini", 2, {"2025-01-01", limited, 1, weeks});
    WrittenPlans writes;

    EXPECT_TRUE(refresh());

    EXPECT_FALSE(writes.any());
}

TEST_F(PlanStatuses, UnreachableDatabaseChangesNothingAndSaysSo) {
    set_today("2026-03-02");
    const int id = add_plan("Forfait", 1, {"2026-03-03", unlimited, 0, days});
    QFile::remove(folder.file(config_files::db_file_name));

    EXPECT_FALSE(refresh());

    EXPECT_EQ(status_of(id), 1);
}

} // namespace
