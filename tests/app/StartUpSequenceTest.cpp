/*
 * Drives the kiosk's start-up sequence through KioskFixture and checks what it leaves behind: the
 * visible screen, caption, running timers, login controls, state flags, session and set-up form.
 * Parameterised suites vary the workstation's usage and configuration, MAC-file and network
 * twists, a read fault on one table or column, settings rows, and columns holding non-numbers. A
 * database fault is expected to leave the "Parametrage" screen with only Timer6 running. Ticking
 * DatabaseRetry once the fault is gone must bring up the visitor login. Other tests cover a
 * start-up requested while one is pending and clearing the clipboard on either login.
 */
#include "client/database/ConversionError.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "client/plans/TimeCredit.h"
#include "client/sessions/PickUpQueries.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionStart.h"
#include "client/sessions/WorkshopWatch.h"
#include "client/setup/SetupScreen.h"
#include "client/startup/DatabaseRetry.h"
#include "client/startup/StartUp.h"
#include "client/update/UpdaterFileWriter.h"
#include "client/workstation/TrayKeeper.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/GeneralLog.h"
#include "tests/support/SelectRevoked.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <utility>

namespace {

using StartUpSequenceTest = KioskFixture;

// What may go wrong between the MAC file and the workstation's espace.
enum class Twist { none, no_mac_file, foreign_mac_file, unresolvable_host, no_room };

// usage and configurer go straight to bind_workstation. The expected screen and timers are
// comma-joined object names, with an empty string meaning none.
struct OutcomeCase {
    const char *label;
    int usage;
    int configurer;
    Twist twist;
    // What is up afterwards: the visible screen, the caption and the running timers.
    const char *screen;
    const char *title; // nullptr: whatever the window had
    const char *timers;
    // Expected staff_only_login(): true for the staff workstation and for every case that ends on
    // the set-up login.
    bool staff_only_login;
};

void PrintTo(const OutcomeCase &c, std::ostream *os) {
    *os << c.label;
}

class StartUpOutcomeTest : public KioskFixture, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(StartUpOutcomeTest, LeavesTheScreenThatFitsTheWorkstation) {
    const OutcomeCase c = GetParam();
    // Binding the row to another machine's MAC means the local adapter matches no workstation.
    const QString bound_mac = c.twist == Twist::foreign_mac_file ? "3C-97-0E-12-AB-CD" : adapter_mac;
    bind_workstation(c.usage, c.configurer, bound_mac);
    if (c.twist == Twist::no_mac_file)
        QFile::remove(folder.file("Configuration_Poste_MAC.init"));
    if (c.twist == Twist::unresolvable_host)
        fake.network.set_unresolvable_host();
    if (c.twist == Twist::no_room)
        sql.exec("DELETE FROM tab_salle");
    // As at the end of a session: every duty but the waiting screen's runs, and a screen is up.
    for (QTimer *t : kiosk->findChildren<QTimer *>())
        if (t->objectName() != "Timer7")
            t->start();
    // A set-up screen already up checks that the sequence replaces whatever screen was shown.
    kiosk->window().show_screen(&part_of<SetupScreen>(*kiosk));

    run_start_up();

    // The "unknown usage 3" case expects no visible screen at all, and leaves the caption
    // unchecked.
    EXPECT_EQ(visible_screens().join(","), c.screen);
    if (c.title) {
        EXPECT_EQ(kiosk->window().windowTitle(), c.title);
    }
    EXPECT_EQ(running_timers().join(","), c.timers);
    EXPECT_EQ(state_of(*kiosk).staff_only_login(), c.staff_only_login);
    // Not pending means run_start_up let the whole sequence finish, whatever path it took.
    EXPECT_FALSE(part_of<StartUp>(*kiosk).pending());
    // The hand-over file is relevo's, written only by the update check that starts it.
    EXPECT_FALSE(updater_file_written());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
    EXPECT_FALSE(fake.power.low_power);
    EXPECT_FALSE(fake.power.power_off);
}

// The visitor login's timers, also expected whenever a retry finally reaches that login.
constexpr const char *visitor_timers = "Timer2,Timer3,Timer_premier_plan_application";

INSTANTIATE_TEST_SUITE_P(
    Workstations, StartUpOutcomeTest,
    ::testing::Values(OutcomeCase{"visitor workstation", 1, 1, Twist::none, "Identification", "Kiolan",
                                  visitor_timers, false},
                      OutcomeCase{"staff workstation", 2, 1, Twist::none, "Identification",
                                  "Kiolan - Animateur", "Timer3", true},
                      OutcomeCase{"usage not set", 0, 1, Twist::none, "Identification",
                                  "Kiolan - Paramétrage", "", true},
                      OutcomeCase{"unknown usage 3", 3, 1, Twist::none, "", nullptr, "", false},
                      OutcomeCase{"row not configured", 1, 0, Twist::none, "Identification",
                                  "Kiolan - Paramétrage", "", true},
                      OutcomeCase{"row configured with 2", 1, 2, Twist::none, "Identification",
                                  "Kiolan - Paramétrage", "", true},
                      OutcomeCase{"no MAC file", 1, 1, Twist::no_mac_file, "Identification",
                                  "Kiolan - Paramétrage", "", true},
                      OutcomeCase{"MAC file of another machine", 1, 1, Twist::foreign_mac_file,
                                  "Identification", "Kiolan - Paramétrage", "", true},
                      OutcomeCase{"host name not resolvable", 1, 1, Twist::unresolvable_host,
                                  "Identification", "Kiolan - Paramétrage", "", true},
                      OutcomeCase{"room of no espace", 1, 1, Twist::no_room, "Identification",
                                  "Kiolan - Paramétrage", "", true}),
    CaseLabelName());

TEST_F(StartUpSequenceTest, WithoutMacFileNoStatementReachesTheDatabaseBeforeTheSetUpLogin) {
    // The log captures the server's statements between start and stop, so only what run_start_up
    // sends is judged.
    GeneralLog log;
    log.start();
    run_start_up();
    log.stop();

    // The set-up path's probe connects; nothing but the connection's own session setting runs.
    EXPECT_TRUE(log.saw_connection_to(sql.name()));
    // Any statement other than a session setting fails here and is printed with the failure.
    for (const QString &statement : log.statements_on(sql.name()))
        EXPECT_TRUE(statement.startsWith("SET SESSION ")) << statement.toStdString();
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Paramétrage");
    // 950×600 is the set-up size, also expected for the staff login and the unreachable path.
    EXPECT_EQ(kiosk->window().size(), QSize(950, 600));
    EXPECT_TRUE(kiosk->window().close_allowed());
    EXPECT_TRUE(state_of(*kiosk).setup_required());
}

TEST_F(StartUpSequenceTest, SetUpLoginAsksForStaffCredentialsOnly) {
    // Registration is switched on, so the hidden "inscription" button shows that the set-up login
    // hides it regardless of settings.
    add_settings(1);
    bind_workstation(0);
    run_start_up();
    EXPECT_TRUE(login_control("Identification_label_message_animateur")->isVisible());
    EXPECT_FALSE(login_control("Identification_memo_message_espace")->isVisible());
    EXPECT_FALSE(login_control("Identification_bouton_inscription")->isVisible());
    EXPECT_TRUE(login_control("group_box_Identification")->isVisible());
    // The set-up login keeps the window frame; the visitor login is frameless.
    EXPECT_FALSE(kiosk->window().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(state_of(*kiosk).db_unreachable());
}

TEST_F(StartUpSequenceTest, UnreachableDatabaseShowsTheSetUpScreenAndRetriesUntilItAnswers) {
    add_settings(1);
    bind_workstation(1);
    // The connection now fails outright, as opposed to the later tests where the server answers
    // but one statement fails.
    point_at_closed_port();

    run_start_up();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(running_timers(), QStringList{"Timer6"});
    // The retry fires every 7000 ms.
    EXPECT_EQ(timer("Timer6")->interval(), 7000);
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Paramétrage");
    EXPECT_EQ(kiosk->window().size(), QSize(950, 600));
    EXPECT_TRUE(state_of(*kiosk).db_unreachable());

    // A tick while the port is still closed keeps the set-up screen and leaves the retry running.
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_TRUE(part_of<DatabaseRetry>(*kiosk).is_running());

    // With the database bound again, the next tick's probe connects and that tick runs the whole
    // sequence through to the visitor login.
    folder.bind_test_database();
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan");
    EXPECT_EQ(running_timers().join(","), visitor_timers);
}

// The usage's statement fails while the server answers (a fault of that one
// statement): the workstation takes the unreachable path and its retry, not a
// set-up login that would wait for the staff once the fault is over.
TEST_F(StartUpSequenceTest, FailedUsageLookUpRetriesUntilTheVisitorLoginCanBeShown) {
    add_settings(1);
    bind_workstation(1);
    // The column is hidden under another name, and given back even when the test fails.
    struct HiddenColumn {
        TestDatabase &sql;
        bool hidden = true;
        void give_back() {
            if (std::exchange(hidden, false))
                sql.exec(
                    "ALTER TABLE tab_computer CHANGE usage_hidden usage_computer INT NOT NULL DEFAULT 0");
        }
        ~HiddenColumn() { give_back(); }
    };
    // Renaming the column makes only the usage statement fail while the connection and the other
    // look-ups still work.
    sql.exec("ALTER TABLE tab_computer CHANGE usage_computer usage_hidden INT NOT NULL DEFAULT 0");
    HiddenColumn usage{sql};

    run_start_up();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(running_timers(), QStringList{"Timer6"});
    EXPECT_TRUE(state_of(*kiosk).db_unreachable());

    usage.give_back();
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(running_timers().join(","), visitor_timers);
}

// A look-up of the sequence that fails for real while the server answers: the
// workstation account may no longer read the table, or the one column, that
// look-up needs, and every other look-up would still answer.
struct FailedLookUpCase {
    const char *label;
    const char *table;
    // A null column becomes an empty string for SelectRevoked, which then covers the whole table.
    const char *column; // nullptr: the whole table
};

void PrintTo(const FailedLookUpCase &c, std::ostream *os) {
    *os << c.label;
}

class FailedLookUpTest : public KioskFixture, public ::testing::WithParamInterface<FailedLookUpCase> {};

// Never taken for a look-up that found nothing: a set-up login would wait for
// the staff once the fault is over; the retry puts the login up by itself.
TEST_P(FailedLookUpTest, TakesTheUnreachablePathAndItsRetryNeverTheSetUpLogin) {
    const FailedLookUpCase &c = GetParam();
    add_settings(1);
    bind_workstation(1);
    // Adding a message gives the "espace message" case a row whose look-up can fail.
    add_message(espace_id, "Fermeture à 18 h");
    // The fault holds until give_back is called below.
    SelectRevoked fault(sql, c.table, c.column ? c.column : "");

    run_start_up();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(running_timers(), QStringList{"Timer6"});
    EXPECT_TRUE(state_of(*kiosk).db_unreachable());
    // None of the failed sequence's partial results may show: no staff-only login, no updater
    // file, no error message.
    EXPECT_FALSE(state_of(*kiosk).staff_only_login());
    EXPECT_FALSE(updater_file_written());
    EXPECT_TRUE(fake.messages.errors.isEmpty());

    // The retry's probe answers; the sequence meets the same fault.
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_TRUE(part_of<DatabaseRetry>(*kiosk).is_running());

    fault.give_back();
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(running_timers().join(","), visitor_timers);
    // Labels refilled from the database show that the retry ran the whole sequence again, not just
    // the login screen.
    EXPECT_EQ(login_control<QLabel>("Identification_label_nom_poste")->text(), "poste-07");
    EXPECT_EQ(login_control<QLabel>("Identification_label_nom_espace")->text(), "Espace Jean Jaurès");
}

INSTANTIATE_TEST_SUITE_P(
    LookUps, FailedLookUpTest,
    ::testing::Values(FailedLookUpCase{"workstation row", "tab_computer", "adresse_mac_computer"},
                      FailedLookUpCase{"workstation name", "tab_computer", "nom_computer"},
                      FailedLookUpCase{"room of the workstation", "tab_computer", "id_salle"},
                      FailedLookUpCase{"espace of the room", "tab_salle", nullptr},
                      FailedLookUpCase{"name of the espace", "tab_config", nullptr},
                      FailedLookUpCase{"espace settings", "tab_config_logiciel", nullptr},
                      FailedLookUpCase{"usage", "tab_computer", "usage_computer"},
                      FailedLookUpCase{"espace message", "tab_message_kiolan", nullptr}),
    CaseLabelName());

TEST_F(StartUpSequenceTest, AStartUpAskedForWhileOneIsPendingTakesOver) {
    bind_workstation(1);
    QSignalSpy finished(&part_of<StartUp>(*kiosk), &StartUp::finished);

    // The call returns while the look-ups are still running, so the sequence is pending with no
    // screen shown.
    part_of<StartUp>(*kiosk).start_up_sequence();
    EXPECT_TRUE(part_of<StartUp>(*kiosk).pending());
    // No screen while the look-ups run.
    EXPECT_TRUE(visible_screens().isEmpty());
    // Usage changes before the second request, so the staff outcome proves the second sequence's
    // look-ups are the ones used.
    sql.exec("UPDATE tab_computer SET usage_computer = 2");
    part_of<StartUp>(*kiosk).start_up_sequence();
    settle();

    EXPECT_FALSE(part_of<StartUp>(*kiosk).pending());
    // A single finished signal means the first sequence was dropped rather than also completed.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Animateur");
    EXPECT_EQ(running_timers(), QStringList{"Timer3"});
}

TEST_F(StartUpSequenceTest, VisitorLoginShowsTheWorkstationAndItsEspace) {
    add_settings(1);
    bind_workstation(1);
    add_message(espace_id, "Fermeture à 18 h");
    run_start_up();
    EXPECT_EQ(login_control<QLabel>("Identification_label_nom_poste")->text(), "poste-07");
    EXPECT_EQ(login_control<QLabel>("Identification_label_nom_espace")->text(), "Espace Jean Jaurès");
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).workstation_name(), "poste-07");
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).espace_name(), "Espace Jean Jaurès");
    EXPECT_FALSE(login_control("Identification_label_message_animateur")->isVisible());
    EXPECT_TRUE(login_control("Identification_memo_message_espace")->isVisible());
    // The visitor login is frameless and cannot be closed, and none of its quit, shut-down,
    // restart or session buttons are shown.
    EXPECT_TRUE(kiosk->window().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(kiosk->window().close_allowed());
    for (const char *name :
         {"Identification_bouton_quitter_logiciel", "Identification_bouton_arret_poste",
          "Identification_bouton_redemarrer_poste", "Identification_bouton_fermer_session"})
        EXPECT_FALSE(login_control(name)->isVisible()) << name;
}

TEST_F(StartUpSequenceTest, StaffLoginHidesTheMessageAndTheRegistration) {
    add_settings(1);
    bind_workstation(2);
    add_message(espace_id, "Fermeture à 18 h");
    // Stays-on-top is set beforehand so the check below shows the staff login clears it.
    kiosk->window().setWindowFlag(Qt::WindowStaysOnTopHint, true);
    kiosk->window().show();
    run_start_up();
    EXPECT_EQ(login_control<QLabel>("Identification_label_nom_poste")->text(), "poste-07");
    EXPECT_EQ(login_control<QLabel>("Identification_label_nom_espace")->text(), "Espace Jean Jaurès");
    EXPECT_TRUE(login_control("Identification_label_message_animateur")->isVisible());
    EXPECT_FALSE(login_control("Identification_memo_message_espace")->isVisible());
    EXPECT_FALSE(login_control("Identification_bouton_inscription")->isVisible());
    EXPECT_EQ(kiosk->window().size(), QSize(950, 600));
    EXPECT_FALSE(kiosk->window().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(kiosk->window().close_allowed());
}

// Rows of tab_config_logiciel (page_inscription_logiciel of each, in order) and
// whether "Inscription" is offered on the visitor login.
struct InscriptionCase {
    const char *label;
    std::vector<int> rows;
    bool visible;
};

void PrintTo(const InscriptionCase &c, std::ostream *os) {
    *os << c.label;
}

class InscriptionButtonTest : public KioskFixture, public ::testing::WithParamInterface<InscriptionCase> {};

TEST_P(InscriptionButtonTest, FollowsTheLastSettingsRow) {
    const InscriptionCase c = GetParam();
    for (int page_inscription : c.rows)
        add_settings(page_inscription);
    bind_workstation(1);
    run_start_up();
    EXPECT_EQ(login_control("Identification_bouton_inscription")->isVisible(), c.visible);
    // The stored setting must match the button's visibility.
    EXPECT_EQ(state_of(*kiosk).settings().page_inscription_logiciel, c.visible);
    EXPECT_TRUE(login_control("Identification_bouton_connexion")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Settings, InscriptionButtonTest,
                         ::testing::Values(InscriptionCase{"registration on", {1}, true},
                                           InscriptionCase{"registration off", {0}, false},
                                           InscriptionCase{"no settings row", {}, false},
                                           InscriptionCase{"value 2", {2}, false},
                                           InscriptionCase{"last row off", {1, 0}, false},
                                           InscriptionCase{"last row on", {0, 1}, true}),
                         CaseLabelName());

TEST_F(StartUpSequenceTest, ResetsTheSessionAndTheSetUpFormAndKeepsWhatTheResetLeavesAlone) {
    bind_workstation(1);
    // As a picked-up session, a workshop and an abandoned set-up leave them.
    const Session &s = session_of(*kiosk);
    // Fills the session, workshop and set-up form with non-default values so the reset is visible
    // afterwards.
    part_of<SessionStart>(*kiosk).start_reserved_session({77, 77, 600, TimeCredit{77, true}});
    part_of<WorkshopWatch>(*kiosk).start_workshop(77);
    ASSERT_EQ(s.id_atelier(), 77u);
    SetupForm &f = part_of<SetupScreen>(*kiosk).form();
    f.setup_usage = f.setup_usage_read = Usage::staff;
    f.setup_query_status = LastLookUp::not_found;
    f.setup_nom_computer = "poste-09";

    run_start_up();

    // Every id and counter of the session goes back to zero.
    for (auto v : {s.id_user(), s.id_resa(), s.elapsed_seconds(), s.remaining_seconds(), s.id_atelier()})
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(f.setup_usage, Usage::not_set);
    EXPECT_EQ(f.setup_usage_read, Usage::not_set);
    // The last look-up's status is reset to found even though the form held not_found.
    EXPECT_EQ(f.setup_query_status, LastLookUp::found);
    EXPECT_EQ(s.status_user(), AccountKind::none);
    EXPECT_EQ(s.resa_status_check(), ReservationStatus::open);
    EXPECT_FALSE(state_of(*kiosk).db_unreachable());
    // These fields reset to 90 and to unlimited credit, not to zero.
    EXPECT_EQ(s.duree_resa(), 90u);
    EXPECT_TRUE(s.unlimited_credit());
    // The form's workstation name is one of the values the reset leaves alone.
    EXPECT_EQ(f.setup_nom_computer, "poste-09");
    // Refilled from the database.
    const WorkstationIdentity &id = state_of(*kiosk).identity();
    // The identity values are those of the row and adapter set up by bind_workstation, not
    // leftovers.
    EXPECT_EQ(id.id_computer, 7u);
    EXPECT_EQ(id.usage_computer, Usage::visitor);
    EXPECT_EQ(id.configurer_kiolan_computer, 1u);
    EXPECT_EQ(id.adresse_mac, adapter_mac);
    EXPECT_EQ(id.adresse_ip, "192.168.1.21");
    EXPECT_EQ(id.nom_hote, "poste-01");
    EXPECT_EQ(id.nom_poste, "poste-07");
    EXPECT_EQ(id.nom_espace, "Espace Jean Jaurès");
}

TEST_F(StartUpSequenceTest, AStartUpThatFindsNoWorkstationForgetsTheLastOnesRowButKeepsItsTexts) {
    bind_workstation(2);
    add_settings(1);
    run_start_up();
    ASSERT_TRUE(state_of(*kiosk).staff_only_login());
    // Setting configurer to 0 makes the second start-up find no configured workstation.
    sql.exec("UPDATE tab_computer SET configurer_kiolan_computer = 0");

    run_start_up();

    const WorkstationIdentity &id = state_of(*kiosk).identity();
    EXPECT_EQ(id.id_computer, 0u);
    EXPECT_EQ(id.configurer_kiolan_computer, 0u);
    EXPECT_EQ(id.usage_computer, Usage::not_set);
    // The espace name from the first run stays, while the row's id, usage and configurer are
    // cleared.
    EXPECT_EQ(id.nom_espace, "Espace Jean Jaurès");
    EXPECT_TRUE(state_of(*kiosk).setup_required());
}

// A column the sequence reads as a number that holds something else.
struct ConversionCase {
    const char *label;
    const char *alter;
    const char *restore;
    const char *update;
    // A NULL column produces an error naming an empty value.
    const char *shown; // the value the error names (NULL reads as empty)
};

void PrintTo(const ConversionCase &c, std::ostream *os) {
    *os << c.label;
}

// Changes a column's type for one test; the schema is put back whatever the outcome.
class ChangedColumnFixture : public KioskFixture {
protected:
    // restore_ is set before the ALTER runs, so TearDown puts the schema back even if the ALTER
    // itself fails.
    void change_column(const char *alter, const char *restore) {
        restore_ = restore;
        sql.exec(alter);
    }
    void TearDown() override {
        // Tables are emptied before the type is put back, so no text or NULL value stays in the
        // column when it becomes INT NOT NULL again.
        KioskFixture::TearDown();
        if (!restore_.isEmpty()) {
            sql.clear_tables();
            sql.exec(restore_);
        }
    }

private:
    QString restore_;
};

class NonNumericColumnTest : public ChangedColumnFixture,
                             public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(NonNumericColumnTest, ShowsTheErrorOnceAndRetriesFromTheSetUpScreenUntilTheDataIsMended) {
    const ConversionCase c = GetParam();
    add_settings(1);
    bind_workstation(1);
    change_column(c.alter, c.restore);
    sql.exec(c.update);
    part_of<TrayKeeper>(*kiosk).start();

    run_start_up();

    // The expected list is built from ConversionError's own message, so its wording is not
    // repeated here.
    const QStringList shown{ConversionError(c.shown).what()};
    EXPECT_EQ(fake.messages.errors, shown);
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(running_timers(), QStringList{"Timer6"});
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Paramétrage");

    // The database answers, so the retry's start-up meets the same data: not shown again.
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    // The retry meets the same bad value and the list stays at one entry.
    EXPECT_EQ(fake.messages.errors, shown);
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(running_timers(), QStringList{"Timer6"});

    // The columns are mended with numeric text; with usage still VARCHAR, '1' is read as 1.
    sql.exec("UPDATE tab_computer SET usage_computer = '1'");
    sql.exec("UPDATE tab_config_logiciel SET page_inscription_logiciel = '1'");
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(running_timers().join(","), visitor_timers);
    EXPECT_EQ(fake.messages.errors, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, NonNumericColumnTest,
    ::testing::Values(
        ConversionCase{"usage as text",
                       "ALTER TABLE tab_computer MODIFY usage_computer VARCHAR(20) NOT NULL DEFAULT '0'",
                       "ALTER TABLE tab_computer MODIFY usage_computer INT NOT NULL DEFAULT 0",
                       "UPDATE tab_computer SET usage_computer = 'visiteur'", "visiteur"},
        ConversionCase{"usage NULL", "ALTER TABLE tab_computer MODIFY usage_computer INT NULL DEFAULT 0",
                       "ALTER TABLE tab_computer MODIFY usage_computer INT NOT NULL DEFAULT 0",
                       "UPDATE tab_computer SET usage_computer = NULL", ""},
        ConversionCase{
            "setting as text",
            "ALTER TABLE tab_config_logiciel MODIFY page_inscription_logiciel VARCHAR(20) NOT NULL "
            "DEFAULT '0'",
            "ALTER TABLE tab_config_logiciel MODIFY page_inscription_logiciel INT NOT NULL DEFAULT 0",
            "UPDATE tab_config_logiciel SET page_inscription_logiciel = 'oui'", "oui"}),
    CaseLabelName());

using ChangingErrorTest = ChangedColumnFixture;

TEST_F(ChangingErrorTest, ADifferentErrorAtTheRetrysStartUpIsShownToo) {
    add_settings(1);
    bind_workstation(1);
    change_column("ALTER TABLE tab_computer MODIFY usage_computer VARCHAR(20) NOT NULL DEFAULT '0'",
                  "ALTER TABLE tab_computer MODIFY usage_computer INT NOT NULL DEFAULT 0");
    sql.exec("UPDATE tab_computer SET usage_computer = 'visiteur'");
    run_start_up();
    // A different bad value between runs is a new error, so it is added to the list.
    sql.exec("UPDATE tab_computer SET usage_computer = 'animateur'");
    part_of<DatabaseRetry>(*kiosk).tick();
    settle();

    EXPECT_EQ(fake.messages.errors,
              QStringList({ConversionError("visiteur").what(), ConversionError("animateur").what()}));
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
}

} // namespace

namespace {

// What the last person copied or selected in the client's screens (a login
// name) is not left for the next one to paste, on either login. The offscreen
// platform has no PRIMARY selection: there the same case runs again in a test
// program of its own on an X server.
class LoginSelectionTest : public KioskFixture, public ::testing::WithParamInterface<int> {};

// Set only in the child process, so the child never spawns another copy of the test.
constexpr const char *under_x_variable = "KIOLAN_TEST_SELECTION_UNDER_X";

TEST_P(LoginSelectionTest, PuttingUpALoginClearsTheClientsClipboardAndSelection) {
    bind_workstation(GetParam());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // "cmartin" plays a login name left by the previous person.
    clipboard->setText("cmartin", QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText("cmartin", QClipboard::Selection);
    run_start_up();
    ASSERT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(clipboard->text(QClipboard::Clipboard), "");
    EXPECT_EQ(clipboard->text(QClipboard::Selection), "");
    // Where the selection is supported, both checks above were real, so no second run is needed.
    if (clipboard->supportsSelection())
        return;
    // Under X this must not be reached; failing here stops the child from spawning again.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty(under_x_variable)) << "the X server's platform has no selection";

    // Reruns this single test, through gtest_filter, in the same binary on a virtual X display
    // with the xcb platform.
    const VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const ::testing::TestInfo &test = *::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = display.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(under_x_variable, "1");
    QProcess again;
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name())});
    // The child gets up to 120 s before the wait gives up.
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Usages, LoginSelectionTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Names the instances "visitor" for usage 1 and "staff" for usage 2.
                             return std::string(info.param == 1 ? "visitor" : "staff");
                         });

} // namespace
