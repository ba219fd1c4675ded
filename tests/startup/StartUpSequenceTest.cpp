/*
 * Drives the window's start_up_sequence through StartUpFixture against the test database and
 * checks where it lands. The parameterised outcome cases start from a state like the end of a
 * session. They vary the row's usage and configured flag, plus one twist between the MAC file and
 * the room. They then compare the visible panel, caption, timers, staff_only_login and hand-over
 * file. Other tests follow the set-up path: no statement runs before the set-up login, and Timer6
 * retries while the server is unreachable. Further groups check the inscription button against the
 * last settings row, the session-field reset, and a non-numeric column. That column gives exactly
 * one conversion error and leaves nothing up until the row is repaired.
 */
#include "client/database/ConversionError.h"
#include "client/update/UpdaterFile.h"
#include "tests/startup/GeneralLog.h"
#include "tests/startup/StartUpFixture.h"
#include "tests/support/CaseLabelName.h"

#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using StartUpSequenceTest = StartUpFixture;

// What may go wrong between the MAC file and the workstation's espace.
enum class Twist { none, no_mac_file, foreign_mac_file, unresolvable_host, no_room };

// panel and timers are comma-joined lists as visible_panels and active_timers return them, with
// the timers sorted; an empty string means none.
struct OutcomeCase {
    const char *label;
    int usage;
    int configurer;
    Twist twist;
    // What is up afterwards: the visible panel, the caption and the running timers.
    const char *panel;
    const char *title; // nullptr: whatever the window had
    const char *timers;
    // The value expected in state.staff_only_login afterwards: 1 on the set-up login, 0 otherwise.
    int staff_only_login;
    bool updater_file;
};

// gtest prints the case by its label alone in failure output, instead of a byte dump of the
// struct.
void PrintTo(const OutcomeCase &c, std::ostream *os) {
    *os << c.label;
}

class StartUpOutcomeTest : public StartUpFixture, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(StartUpOutcomeTest, LeavesTheScreenThatFitsTheWorkstation) {
    const OutcomeCase c = GetParam();
    // With foreign_mac_file, bind_workstation writes the other address into both the row and the
    // MAC file. The file then names an address the machine's only adapter does not have.
    const QString bound_mac = c.twist == Twist::foreign_mac_file ? "3C-97-0E-12-AB-CD" : adapter_mac;
    bind_workstation(c.usage, c.configurer, bound_mac);
    if (c.twist == Twist::no_mac_file)
        QFile::remove(folder.file("Configuration_Poste_MAC.init"));
    if (c.twist == Twist::unresolvable_host)
        fake.network.set_unresolvable_host();
    if (c.twist == Twist::no_room)
        sql.exec("DELETE FROM tab_salle");
    // As at the end of a session: its timers run and its counter is up.
    for (QTimer *timer : {window->Timer1, window->Timer4, window->Timer5, window->Timer6})
        timer->start();
    window->Compteur_temps->show();

    run_start_up();

    // An empty expected string means no panel is left visible, as in the "unknown usage 3" case.
    EXPECT_EQ(visible_panels().join(","), c.panel);
    if (c.title) {
        EXPECT_EQ(window->windowTitle(), c.title);
    }
    EXPECT_EQ(active_timers().join(","), c.timers);
    EXPECT_EQ(window->state.staff_only_login, c.staff_only_login);
    EXPECT_EQ(updater_file_written(), c.updater_file);
    // Each outcome is reached without a message or an error, and without touching power saving.
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_TRUE(fake.messages.errors.isEmpty());
    EXPECT_FALSE(fake.power.low_power);
    EXPECT_FALSE(fake.power.power_off);
}

// Alphabetical, because active_timers sorts the names before they are joined.
constexpr const char *visitor_timers = "Timer2,Timer3,Timer_premier_plan_application";

// Only usage 1 or 2, with configurer 1 and no twist, reaches the normal login and writes the
// hand-over file. Usage 0, configurer 0 or 2, and every twist lead to the set-up login: title
// "Paramétrage", no timers, staff_only_login 1. Usage 3 leaves no panel, and its title is not
// checked.
INSTANTIATE_TEST_SUITE_P(
    Workstations, StartUpOutcomeTest,
    ::testing::Values(OutcomeCase{"visitor workstation", 1, 1, Twist::none, "Identification", "Kiolan",
                                  visitor_timers, 0, true},
                      OutcomeCase{"staff workstation", 2, 1, Twist::none, "Identification",
                                  "Kiolan - Animateur", "Timer3", 1, true},
                      OutcomeCase{"usage not set", 0, 1, Twist::none, "Identification",
                                  "Kiolan - Paramétrage", "", 1, false},
                      OutcomeCase{"unknown usage 3", 3, 1, Twist::none, "", nullptr, "", 0, false},
                      OutcomeCase{"row not configured", 1, 0, Twist::none, "Identification",
                                  "Kiolan - Paramétrage", "", 1, false},
                      OutcomeCase{"row configured with 2", 1, 2, Twist::none, "Identification",
                                  "Kiolan - Paramétrage", "", 1, false},
                      OutcomeCase{"no MAC file", 1, 1, Twist::no_mac_file, "Identification",
                                  "Kiolan - Paramétrage", "", 1, false},
                      OutcomeCase{"MAC file of another machine", 1, 1, Twist::foreign_mac_file,
                                  "Identification", "Kiolan - Paramétrage", "", 1, false},
                      OutcomeCase{"host name not resolvable", 1, 1, Twist::unresolvable_host,
                                  "Identification", "Kiolan - Paramétrage", "", 1, false},
                      OutcomeCase{"room of no espace", 1, 1, Twist::no_room, "Identification",
                                  "Kiolan - Paramétrage", "", 1, false}),
    CaseLabelName());

TEST_F(StartUpSequenceTest, WithoutMacFileNoStatementReachesTheDatabaseBeforeTheSetUpLogin) {
    GeneralLog log;
    log.start();
    // bind_workstation is not called, so there is no MAC file and the sequence takes the set-up
    // path.
    run_start_up();
    log.stop();

    // The set-up path's probe connects; nothing but the connection's own session setting runs.
    EXPECT_TRUE(log.saw_connection_to(sql.name()));
    for (const QString &statement : log.statements_on(sql.name()))
        EXPECT_TRUE(statement.startsWith("SET SESSION ")) << statement.toStdString();
    // The set-up login gets the same 950x600 size and the same close permission that window mode 2
    // gives.
    EXPECT_EQ(window->windowTitle(), "Kiolan - Paramétrage");
    EXPECT_EQ(window->size(), QSize(950, 600));
    EXPECT_EQ(window->state.close_allowed, 1);
    EXPECT_EQ(window->state.setup_required, 1);
}

TEST_F(StartUpSequenceTest, SetUpLoginAsksForStaffCredentialsOnly) {
    add_settings(1);
    // Usage 0 leads to the set-up login, which asks only for staff credentials. Inscription stays
    // hidden even though the settings row enables it, and the window keeps its frame.
    bind_workstation(0);
    run_start_up();
    EXPECT_TRUE(window->Identification_label_message_animateur->isVisible());
    EXPECT_FALSE(window->Identification_memo_message_espace->isVisible());
    EXPECT_FALSE(window->Identification_bouton_inscription->isVisible());
    EXPECT_TRUE(window->group_box_Identification->isVisible());
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(StartUpSequenceTest, UnreachableDatabaseShowsTheSetUpScreenAndRetriesUntilItAnswers) {
    add_settings(1);
    bind_workstation(1);
    point_at_closed_port();

    run_start_up();
    EXPECT_EQ(visible_panels(), QStringList{"Parametrage"});
    EXPECT_EQ(active_timers(), QStringList{"Timer6"});
    // The set-up screen retries the database every 7000 ms through Timer6, which is the only timer
    // left running.
    EXPECT_EQ(window->Timer6->interval(), 7000);
    EXPECT_EQ(window->windowTitle(), "Kiolan - Paramétrage");
    EXPECT_EQ(window->size(), QSize(950, 600));
    EXPECT_EQ(window->state.setup_db_unreachable, 1u);

    // Calling the handler directly performs one retry. With the server still unreachable, the
    // set-up screen stays and Timer6 keeps running.
    window->Timer6Timer();
    EXPECT_EQ(visible_panels(), QStringList{"Parametrage"});
    EXPECT_TRUE(window->Timer6->isActive());

    // Rebinding restores the real database configuration, so the next retry completes a normal
    // visitor start-up.
    folder.bind_test_database(fake.platform());
    window->Timer6Timer();
    EXPECT_EQ(visible_panels(), QStringList{"Identification"});
    EXPECT_EQ(window->windowTitle(), "Kiolan");
    EXPECT_EQ(active_timers().join(","), visitor_timers);
    EXPECT_TRUE(updater_file_written());
}

TEST_F(StartUpSequenceTest, VisitorLoginShowsTheWorkstationAndItsEspace) {
    add_settings(1);
    bind_workstation(1);
    // The message is for espace 2, which is computer 7's espace through room 3.
    add_message(espace_id, "Fermeture à 18 h");
    run_start_up();
    EXPECT_EQ(window->Identification_label_nom_poste->text(), "poste-07");
    EXPECT_EQ(window->Identification_label_nom_espace->text(), "Espace Jean Jaurès");
    EXPECT_FALSE(window->Identification_label_message_animateur->isVisible());
    EXPECT_TRUE(window->Identification_memo_message_espace->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->state.close_allowed, 0);
    // The visitor login hides the quit, shutdown, restart and close-session buttons. Closing is
    // refused, and the window is frameless.
    for (QPushButton *button :
         {window->Identification_bouton_quitter_logiciel, window->Identification_bouton_arret_poste,
          window->Identification_bouton_redemarrer_poste, window->Identification_bouton_fermer_session})
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
}

TEST_F(StartUpSequenceTest, StaffLoginHidesTheMessageAndTheRegistration) {
    add_settings(1);
    bind_workstation(2);
    add_message(espace_id, "Fermeture à 18 h");
    // Usage 2 gives the staff login: the espace message and inscription are hidden, and the window
    // is 950x600, not kept on top, and closable.
    run_start_up();
    EXPECT_EQ(window->Identification_label_nom_poste->text(), "poste-07");
    EXPECT_EQ(window->Identification_label_nom_espace->text(), "Espace Jean Jaurès");
    EXPECT_TRUE(window->Identification_label_message_animateur->isVisible());
    EXPECT_FALSE(window->Identification_memo_message_espace->isVisible());
    EXPECT_FALSE(window->Identification_bouton_inscription->isVisible());
    EXPECT_EQ(window->size(), QSize(950, 600));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->state.close_allowed, 1);
}

TEST_F(StartUpSequenceTest, WritesTheHandOverFileWithTheClientVersion) {
    bind_workstation(1);
    run_start_up();
    QFile file(folder.file(updater_file_name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The version line has CRLF on both sides, so it must be a whole line in the file and cannot
    // be the file's first line.
    EXPECT_TRUE(file.readAll().contains("\r\nApplicationVersion=1.3.0\r\n"));
}

// Rows of tab_config_logiciel (page_inscription_logiciel of each, in order) and
// whether "Inscription" is offered on the visitor login.
struct InscriptionCase {
    const char *label;
    // page_inscription_logiciel values, one row each, inserted in this order.
    std::vector<int> rows;
    bool visible;
};

void PrintTo(const InscriptionCase &c, std::ostream *os) {
    *os << c.label;
}

class InscriptionButtonTest : public StartUpFixture, public ::testing::WithParamInterface<InscriptionCase> {};

TEST_P(InscriptionButtonTest, FollowsTheLastSettingsRow) {
    const InscriptionCase c = GetParam();
    for (int page_inscription : c.rows)
        add_settings(page_inscription);
    bind_workstation(1);
    run_start_up();
    EXPECT_EQ(window->Identification_bouton_inscription->isVisible(), c.visible);
    // The connection button is shown in every case, whatever the settings say.
    EXPECT_EQ(window->Identification_bouton_connexion->isVisible(), true);
}

// The button shows only when the last row holds 1. A value of 2, a 0 in the last row, or no row at
// all keeps it hidden.
INSTANTIATE_TEST_SUITE_P(Settings, InscriptionButtonTest,
                         ::testing::Values(InscriptionCase{"registration on", {1}, true},
                                           InscriptionCase{"registration off", {0}, false},
                                           InscriptionCase{"no settings row", {}, false},
                                           InscriptionCase{"value 2", {2}, false},
                                           InscriptionCase{"last row off", {1, 0}, false},
                                           InscriptionCase{"last row on", {0, 1}, true}),
                         CaseLabelName());

TEST_F(StartUpSequenceTest, ResetsTheSessionFieldsAndKeepsWhatTheResetLeavesAlone) {
    bind_workstation(1);
    ClientState &s = window->state;
    // Member pointers let one loop seed each field with 77 and another loop check that each field
    // returned to 0.
    std::uint32_t ClientState::*const unsigned_fields[] = {&ClientState::id_user,
                                                           &ClientState::status_user,
                                                           &ClientState::id_resa,
                                                           &ClientState::setup_usage,
                                                           &ClientState::setup_db_unreachable,
                                                           &ClientState::setup_usage_read,
                                                           &ClientState::setup_query_status,
                                                           &ClientState::elapsed_seconds,
                                                           &ClientState::remaining_seconds,
                                                           &ClientState::resa_status_check,
                                                           &ClientState::id_atelier};
    std::int32_t ClientState::*const signed_fields[] = {
        &ClientState::staff_session_open, &ClientState::login_result,   &ClientState::status_resa_end,
        &ClientState::credit_minutes,     &ClientState::counter_hours,  &ClientState::counter_minutes,
        &ClientState::counter_rest,       &ClientState::counter_seconds};
    // As a staff session leaves them.
    for (auto field : unsigned_fields)
        s.*field = 77;
    for (auto field : signed_fields)
        s.*field = 77;
    // 999 is a value the reset cannot keep, so reading 90 afterwards shows it was replaced.
    s.duree_resa = 999;
    s.unlimited_credit = 1;
    s.plans_offered = 1;
    s.nom_user = QString("Martin");

    run_start_up();

    for (auto field : unsigned_fields)
        EXPECT_EQ(s.*field, 0u);
    for (auto field : signed_fields)
        EXPECT_EQ(s.*field, 0);
    EXPECT_EQ(s.duree_resa, 90u);
    EXPECT_EQ(s.unlimited_credit, 1u);
    EXPECT_EQ(s.plans_offered, 1);
    EXPECT_EQ(QString(s.nom_user), "Martin");
    // Refilled from the database.
    EXPECT_EQ(s.id_computer, 7u);
    EXPECT_EQ(s.usage_computer, 1u);
    EXPECT_EQ(s.configurer_kiolan_computer, 1u);
    EXPECT_EQ(QString(s.adresse_mac), adapter_mac);
    // The IP and host name come from the platform's network, not the row. This is why nom_hote is
    // "poste-01" while the row says "poste-07".
    EXPECT_EQ(QString(s.adresse_ip), "192.168.1.21");
    EXPECT_EQ(QString(s.nom_hote), "poste-01");
}

// A column the sequence reads as a number that holds something else.
struct ConversionCase {
    const char *label;
    // alter loosens the column's type so that update can store a non-number in it, and restore
    // brings back the INT NOT NULL column.
    const char *alter;
    const char *restore;
    const char *update;
    // For the NULL case this is "", which is the text a NULL column reads as.
    const char *shown; // the value the error names (NULL reads as empty)
};

void PrintTo(const ConversionCase &c, std::ostream *os) {
    *os << c.label;
}

class NonNumericColumnTest : public StartUpFixture, public ::testing::WithParamInterface<ConversionCase> {
protected:
    void TearDown() override {
        // The tables are emptied first so that no text or NULL value stands in the way of the
        // column's return to INT NOT NULL. TearDown runs even after a failed assertion.
        sql.clear_tables();
        sql.exec(GetParam().restore);
    }
};

TEST_P(NonNumericColumnTest, ShowsTheConversionErrorAndLeavesNoScreenUp) {
    const ConversionCase c = GetParam();
    add_settings(1);
    bind_workstation(1);
    sql.exec(c.alter);
    sql.exec(c.update);
    // Timer1 is running before start-up, which shows that the failed sequence still leaves every
    // "Timer…" timer stopped.
    window->Timer1->start();

    run_start_up();

    ASSERT_EQ(fake.messages.errors.size(), 1);
    // Exactly one error appears, and its text equals what ConversionError builds from the value
    // the column held.
    EXPECT_EQ(fake.messages.errors.first(), ConversionError(c.shown).what());
    EXPECT_TRUE(visible_panels().isEmpty());
    EXPECT_TRUE(active_timers().isEmpty());
    EXPECT_FALSE(updater_file_written());
    // The window lives on: the next start-up works once the row is repaired.
    sql.exec(QString("UPDATE tab_computer SET usage_computer = '1'"));
    sql.exec(QString("UPDATE tab_config_logiciel SET page_inscription_logiciel = '1'"));
    run_start_up();
    EXPECT_EQ(visible_panels(), QStringList{"Identification"});
}

// Two cases put text in a numeric column, and one puts NULL in usage_computer. The NULL shows as
// an empty value in the error.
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

} // namespace
