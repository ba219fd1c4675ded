/*
 * Checks compute_credit against a real test database. Each test clears the tables and inserts one
 * espace with plans activated. It then adds plan rows linked to a visitor and an espace, and
 * reservation rows charged to that visitor, before compute reads the credit through its own
 * Database connection. The parameterized suites cover plans that give no credit, how the allowance
 * and the charged period are derived, and failure of each statement the credit reads. An espace
 * with plans deactivated, or an unknown espace, is expected to give unlimited time, and a failing
 * statement must give a failure naming its table, never a credit.
 */
#include "client/plans/TimeCredit.h"
#include "client/database/Database.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/SelectRevoked.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// visitor is the user every compute call asks about; other_visitor holds plans and rows that must
// not count for visitor.
constexpr int visitor = 7;
constexpr int other_visitor = 8;
// The apostrophe exercises the quote doubling in add_espace.
const QString espace_name = QString::fromUtf8("Médiathèque d'Orvault");

// The columns of tab_forfait that make a plan's allowance and validity.
struct Plan {
    // The defaults make a plan of type 1 and status 1, started 2020-01-01, with unlimited
    // duration, allowing 2 of unit 2 each period 1. With the constants further down, that reads as
    // two hours a day.
    int type = 1;
    int nombre = 2;
    int unite = 2;
    int frequence = 1;
    int occasionnel = 0;
    int status = 1;
    const char *start = "2020-01-01";
    int illimite = 1;
    int duree = 0; // nombre_duree_forfait, in days, for a limited plan
};

// A reservation row: a session of some visitor on some day.
struct Charged {
    // date fills both date_resa and dateresa_resa, and minutes becomes duree_resa. The status
    // defaults to 1, the only status whose minutes the credit cases expect to be subtracted.
    const char *date;
    int minutes;
    int status = 1;
    int user = visitor;
};

// Each test gets a fresh fixture: tables cleared, one espace with plans activated, and today set
// to 2026-03-02 unless set_today changes it.
class TimeCreditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Binding and clearing before each test keeps the rows of one case from reaching the next.
        folder.bind_test_database();
        db().clear_tables();
        // id_espace is the espace every plan joins unless a case moves the plan elsewhere.
        id_espace = add_espace(espace_name, 1);
    }

    static TestDatabase &db() { return TestDatabase::instance(); }

    // Returns the new row's id. Single quotes in the name are doubled so the literal stays valid
    // SQL.
    static int add_espace(const QString &nom_espace, int activation_forfait) {
        db().exec(QString("INSERT INTO tab_config (nom_espace, activation_forfait) VALUES ('%1', %2)")
                      .arg(QString(nom_espace).replace("'", "''"))
                      .arg(activation_forfait));
        // LAST_INSERT_ID gives the id made by the last insert on the same connection, so it is
        // read right after the insert.
        return db().count("SELECT LAST_INSERT_ID()");
    }

    // A plan held by the user and offered in the espace.
    static int add_plan(const Plan &p, int user, int espace) {
        // unite_duree_forfait is always 1, so duree counts the days of a limited plan.
        db().exec(
            QString("INSERT INTO tab_forfait (nom_forfait, type_forfait, nombre_temps_affectation, "
                    "unite_temps_affectation, frequence_temps_affectation, temps_affectation_occasionnel, "
                    "status_forfait, date_debut_forfait, temps_forfait_illimite, nombre_duree_forfait, "
                    "unite_duree_forfait) VALUES ('Forfait', %1, %2, %3, %4, %5, %6, '%7', %8, %9, 1)")
                .arg(p.type)
                .arg(p.nombre)
                .arg(p.unite)
                .arg(p.frequence)
                .arg(p.occasionnel)
                .arg(p.status)
                .arg(p.start)
                .arg(p.illimite)
                .arg(p.duree));
        // The plan's id is read before the two link inserts run.
        const int id = db().count("SELECT LAST_INSERT_ID()");
        // A plan counts only when linked both to the user and to the espace; NoActivePlan breaks
        // each link in turn.
        db().exec(
            QString("INSERT INTO rel_forfait_user (id_forfait, id_user) VALUES (%1, %2)").arg(id).arg(user));
        db().exec(QString("INSERT INTO rel_forfait_espace (id_forfait, id_espace) VALUES (%1, %2)")
                      .arg(id)
                      .arg(espace));
        return id;
    }

    // Every row is on computer 1 and starts at 600; only user, date, duration and status vary
    // between cases.
    static void charge(const Charged &c) {
        db().exec(
            QString(
                "INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
                "dateresa_resa, status_resa) VALUES (1, %1, '%2', 600, %3, '%2', %4)")
                .arg(c.user)
                .arg(c.date)
                .arg(c.minutes)
                .arg(c.status));
    }

    // today is passed to compute_credit rather than read from the clock, so date-dependent cases
    // give fixed results.
    void set_today(const char *date) { today = QDate::fromString(date, "yyyy-MM-dd"); }

    // Opens its own Database from test_database_settings, apart from the fixture's TestDatabase.
    // If the lookup is not found, the ASSERT ends only this helper, printing the failure and
    // leaving credit as it was.
    void compute(const QString &nom_espace = espace_name) {
        Database db{test_database_settings()};
        const LookUp<TimeCredit> computed = compute_credit(db, visitor, nom_espace, today);
        ASSERT_TRUE(computed.is_found()) << computed.failure().toStdString();
        credit = computed.value();
    }

    WorkingFolder folder;
    QDate today{2026, 3, 2};
    int id_espace = 0;
    TimeCredit credit;
};

// The plan would give two hours, but its espace has activation_forfait 0, so unlimited time with
// zero minutes is expected.
TEST_F(TimeCreditTest, AnEspaceWithoutActivatedPlansGivesUnlimitedTime) {
    add_plan({}, visitor, add_espace("Mairie", 0));

    compute("Mairie");

    EXPECT_TRUE(credit.unlimited_credit);
    EXPECT_EQ(credit.credit_minutes, 0);
}

// No tab_config row bears this name.
TEST_F(TimeCreditTest, AnUnknownEspaceGivesUnlimitedTime) {
    add_plan({}, visitor, id_espace);

    compute("Espace inconnu");

    EXPECT_TRUE(credit.unlimited_credit);
    EXPECT_EQ(credit.credit_minutes, 0);
}

// Status 0 with a start long past must count as in force, giving the default allowance of 2 hours,
// 120 minutes.
TEST_F(TimeCreditTest, AStartedPlanStoredAsNotStartedIsPutInForceFirst) {
    set_today("2026-03-02");
    add_plan({.status = 0}, visitor, id_espace);

    compute();

    EXPECT_FALSE(credit.unlimited_credit);
    EXPECT_EQ(credit.credit_minutes, 120);
}

// other_espace moves the plan off the fixture's espace; user chooses who holds it.
struct NoPlanCase {
    const char *label;
    Plan plan;
    int user;
    bool other_espace;
};

// gtest prints the label for a case rather than its bytes.
void PrintTo(const NoPlanCase &c, std::ostream *os) {
    *os << c.label;
}

class NoActivePlan : public TimeCreditTest, public ::testing::WithParamInterface<NoPlanCase> {};

TEST_P(NoActivePlan, GivesNoCredit) {
    const NoPlanCase &c = GetParam();
    set_today("2026-03-02");
    // id_espace + 1 names no espace that SetUp inserted, so the plan is offered nowhere the
    // visitor asks.
    add_plan(c.plan, c.user, c.other_espace ? id_espace + 1 : id_espace);

    compute();

    EXPECT_FALSE(credit.unlimited_credit);
    EXPECT_EQ(credit.credit_minutes, 0);
}

// Each case breaks one condition. A 30-day plan from 2026-01-01 has ended by 2026-03-02 despite
// status 1. Another plan starts after today, one is of type 2, one has status 3, one has another
// holder, and one is offered in another espace.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoActivePlan,
    ::testing::Values(NoPlanCase{"ended, though stored in force",
                                 {.start = "2026-01-01", .illimite = 0, .duree = 30},
                                 visitor,
                                 false},
                      NoPlanCase{"starting tomorrow", {.status = 0, .start = "2026-03-03"}, visitor, false},
                      NoPlanCase{"workshops only", {.type = 2}, visitor, false},
                      NoPlanCase{"kept at status 3", {.status = 3}, visitor, false},
                      NoPlanCase{"held by another visitor", {}, other_visitor, false},
                      NoPlanCase{"offered in another espace", {}, visitor, true}),
    CaseLabelName());

// The charged rows are inserted before computing; expected is the credit in minutes.
struct CreditCase {
    const char *label;
    const char *today;
    Plan plan;
    std::vector<Charged> charged;
    int expected;
};

void PrintTo(const CreditCase &c, std::ostream *os) {
    *os << c.label;
}

class CreditFromPlan : public TimeCreditTest, public ::testing::WithParamInterface<CreditCase> {};

// The allowance comes from nombre times the unit, or from occasionnel for type 4, less the
// visitor's status-1 minutes inside the period that holds today, never going below zero.
TEST_P(CreditFromPlan, IsTheAllowanceLessTheMinutesChargedInThePeriod) {
    const CreditCase &c = GetParam();
    set_today(c.today);
    add_plan(c.plan, visitor, id_espace);
    for (const Charged &row : c.charged)
        charge(row);

    compute();

    EXPECT_FALSE(credit.unlimited_credit);
    EXPECT_EQ(credit.credit_minutes, c.expected);
}

// unite 1 counts minutes and unite 2 counts hours; the unit 3 case expects zero credit.
constexpr int minutes = 1, hours = 2;
// A week plan of 5 hours is 300 minutes. On Sunday 2026-03-08 the week runs from Monday
// 2026-03-02, so 45 + 15 are subtracted and 2026-03-01 is not, giving 240. On 2026-03-15 a month
// plan of 10 hours gives 600 less 30 + 20 charged from the first on, 550. Type 4 takes occasionnel
// and ignores nombre: 30 less today's 10 is 20, and with frequence 7 every row counts, so 60 less
// 25 is 35.
constexpr int day = 1, week = 2, month = 3;

// 2026-03-02 is a Monday, 2026-03-08 a Sunday, 2026-04-01 a Wednesday, 2027-01-01 a Friday.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditFromPlan,
    ::testing::Values(CreditCase{"two hours a day, half an hour charged today",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 2, .unite = hours, .frequence = day},
                                 {{"2026-03-02", 30}},
                                 90},
                      CreditCase{"open, staff, earlier and other visitors rows do not count",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 2, .unite = hours, .frequence = day},
                                 {{"2026-03-02", 30},
                                  {"2026-03-02", 90, 0},
                                  {"2026-03-02", 999, 2},
                                  {"2026-03-01", 50},
                                  {"2026-03-02", 40, 1, other_visitor}},
                                 90},
                      CreditCase{"week on a Monday starts today",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 5, .unite = hours, .frequence = week},
                                 {{"2026-03-01", 60}, {"2026-03-02", 45}},
                                 255},
                      CreditCase{"week on a Sunday starts six days back",
                                 "2026-03-08",
                                 {.type = 1, .nombre = 5, .unite = hours, .frequence = week},
                                 {{"2026-03-01", 60}, {"2026-03-02", 45}, {"2026-03-08", 15}},
                                 240},
                      CreditCase{"week starting in the previous month",
                                 "2026-04-01",
                                 {.type = 3, .nombre = 5, .unite = hours, .frequence = week},
                                 {{"2026-03-29", 60}, {"2026-03-30", 45}, {"2026-04-01", 15}},
                                 240},
                      CreditCase{"week starting in the previous year",
                                 "2027-01-01",
                                 {.type = 1, .nombre = 300, .unite = minutes, .frequence = week},
                                 {{"2026-12-27", 60}, {"2026-12-28", 45}},
                                 255},
                      CreditCase{"month from the first",
                                 "2026-03-15",
                                 {.type = 3, .nombre = 10, .unite = hours, .frequence = month},
                                 {{"2026-02-28", 100}, {"2026-03-01", 30}, {"2026-03-15", 20}},
                                 550},
                      CreditCase{"minutes per day",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 45, .unite = minutes, .frequence = day},
                                 {{"2026-03-02", 15}},
                                 30},
                      CreditCase{"occasional minutes",
                                 "2026-03-02",
                                 {.type = 4, .nombre = 9, .unite = hours, .occasionnel = 30},
                                 {{"2026-03-02", 10}, {"2026-03-01", 25}},
                                 20},
                      CreditCase{"unknown allowance unit",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 2, .unite = 3, .frequence = day},
                                 {},
                                 0},
                      CreditCase{"used above the allowance",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 1, .unite = hours, .frequence = day},
                                 {{"2026-03-02", 50}, {"2026-03-02", 40}},
                                 0},
                      CreditCase{"unknown period counts every charged minute",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 2, .unite = hours, .frequence = 0},
                                 {{"2025-01-10", 50}, {"2026-03-02", 30}, {"2026-03-02", 90, 0}},
                                 40},
                      CreditCase{"occasional plan without a period",
                                 "2026-03-02",
                                 {.type = 4, .frequence = 7, .occasionnel = 60},
                                 {{"2025-06-01", 25}},
                                 35},
                      CreditCase{"a negative duration adds nothing",
                                 "2026-03-02",
                                 {.type = 1, .nombre = 1, .unite = hours, .frequence = day},
                                 {{"2026-03-02", 30}, {"2026-03-02", -500}},
                                 30}),
    CaseLabelName());

// A statement of the credit's that fails for real, the server answering all
// along: the workstation account may no longer read its table. Whatever the
// plan would give, no credit comes of it, unlimited time least of all.
struct FailedStatementCase {
    // table is the one whose reads fail; the failure text must name it.
    const char *label;
    const char *table;
};

void PrintTo(const FailedStatementCase &c, std::ostream *os) {
    *os << c.label;
}

class FailedCreditStatement : public TimeCreditTest,
                              public ::testing::WithParamInterface<FailedStatementCase> {};

// The plan and rows would give a credit, so only the failing statement can explain a lookup
// without one.
TEST_P(FailedCreditStatement, GivesNoCreditButTheDatabasesReason) {
    // A weekly plan with minutes charged: every statement of the credit runs.
    add_plan({.frequence = 2}, visitor, id_espace);
    // One charged row gives the charged-minutes statement something to read.
    charge({"2026-03-02", 30});
    // fault is built on the fixture's database for the case's table before the credit's own
    // connection is opened.
    SelectRevoked fault(db(), GetParam().table);

    // The lookup is computed directly, since compute() asserts that it is found.
    Database database{test_database_settings()};
    const LookUp<TimeCredit> computed = compute_credit(database, visitor, espace_name, today);

    EXPECT_TRUE(computed.is_failed());
    EXPECT_TRUE(computed.failure().contains(GetParam().table)) << computed.failure().toStdString();
}

// There is one case for each table the credit reads: tab_forfait, tab_config, rel_forfait_user and
// tab_resa.
INSTANTIATE_TEST_SUITE_P(Statements, FailedCreditStatement,
                         ::testing::Values(FailedStatementCase{"plan statuses", "tab_forfait"},
                                           FailedStatementCase{"plans activated", "tab_config"},
                                           FailedStatementCase{"active plan", "rel_forfait_user"},
                                           FailedStatementCase{"charged minutes", "tab_resa"}),
                         CaseLabelName());

} // namespace
