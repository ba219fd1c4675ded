// The login on the real login screen against the real database: the refusals
// in their order, staff and set-up logins, literal logins and passwords, and
// the chord that reveals the power buttons.
#include "client/frame/KioskWindow.h"
#include "client/sessions/Session.h"
#include "client/startup/StartUp.h"
#include "client/workstation/TrayIcon.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/SelectRevoked.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Account ids set up by the fixture: 11 is a status-1 account and 12 a status-3 staff account.
// Other tests add ids 13 and up, so they never collide with these.
constexpr int visitor = 11;
constexpr int staff = 12;

class LoginTest : public SessionFixture {
protected:
    // Each test begins with only these two accounts. Start-up is left to each test so it can
    // change the database first.
    void SetUp() override {
        SessionFixture::SetUp();
        set_settings(false, false, true);
        add_user(visitor, "cmartin", "secret", 1);
        add_user(staff, "animateur", "staffpass", 3, "Durand", "Paul");
    }

    // Writes an open reservation row (90 minutes, status 0) straight into the database. The kiosk
    // is not told of it and must find it on its own at login.
    void open_row(int id_user, int id_computer) {
        sql.exec(QString("INSERT INTO tab_resa (id_computer_resa, id_user_resa, duree_resa, status_resa) "
                         "VALUES (%1, %2, 90, 0)")
                     .arg(id_computer)
                     .arg(id_user));
    }

    // Name of the first visible screen, or an empty string when none shows. A refusal leaves
    // "Identification", and a visitor session shows "Compteur_temps".
    QString screen_after_login() const {
        const QStringList screens = visible_screens();
        return screens.isEmpty() ? QString() : screens.first();
    }
};

// A refusal: its message, the fields emptied, nothing written.
struct RefusalCase {
    const char *label;
    const char *login;
    const char *password;
    int other_status;      // a second visitor account added with this status, login "autre" / "autre"
    int open_row_user;     // an open reservation row for this account...
    int open_row_computer; // ...on this computer (7 is this workstation)
    int credit_minutes;    // -1: the espace uses no plans
    const char *message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.label;
}

class LoginRefusalTest : public LoginTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginRefusalTest, AnswersWithItsMessageAndEmptiesTheFields) {
    const RefusalCase c = GetParam();
    // 0 adds no second account. Only the locked-account case sets a status, 2.
    if (c.other_status)
        add_user(13, "autre", "autre", c.other_status);
    // -1 leaves plans unused. 0 gives the visitor a daily credit of no minutes, which is the
    // no-credit case.
    if (c.credit_minutes >= 0)
        give_daily_credit(visitor, c.credit_minutes);
    run_start_up();
    // Opened once the login is up (by the web application, say): an open row
    // found by the start-up itself is a session taken back.
    if (c.open_row_user)
        open_row(c.open_row_user, c.open_row_computer);
    // Counted after the open row is written, so an unchanged count at the end proves the refusal
    // added no row of its own.
    const int rows_before = sql.count("SELECT COUNT(*) FROM tab_resa");

    log_in(c.login, c.password);

    // Exactly one message per refusal. The two occupied cases show that a taken workstation is
    // reported before the password is judged: even a wrong password gets the occupied message.
    EXPECT_EQ(fake.messages.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");
    EXPECT_EQ(screen_after_login(), "Identification");
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_resa"), rows_before);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LoginRefusalTest,
    ::testing::Values(RefusalCase{"occupied, right password", "cmartin", "secret", 0, 99, 7, -1,
                                  "Le poste est déjà occupé"},
                      RefusalCase{"occupied, wrong password", "cmartin", "faux", 0, 99, 7, -1,
                                  "Le poste est déjà occupé"},
                      RefusalCase{"visitor open elsewhere", "cmartin", "secret", 0, visitor, 9, -1,
                                  "Vous êtes déjà connecté sur un poste"},
                      RefusalCase{"staff open elsewhere", "animateur", "staffpass", 0, staff, 9, -1,
                                  "Vous êtes déjà connecté sur un poste"},
                      RefusalCase{"wrong password", "cmartin", "Secret", 0, 0, 0, -1,
                                  "Identifiant ou mot de passe incorrect"},
                      RefusalCase{"unknown login", "personne", "secret", 0, 0, 0, -1,
                                  "Identifiant ou mot de passe incorrect"},
                      RefusalCase{"locked account", "autre", "autre", 2, 0, 0, -1, "Compte verrouillé"},
                      RefusalCase{"no credit left", "cmartin", "secret", 0, 0, 0, 0, "Crédit temps épuisé"}),
    CaseLabelName());

// A database out of reach says nothing of the login or the password: the
// visitor is not told they typed them wrong.
TEST_F(LoginTest, ADatabaseOutOfReachIsSaidSoAndNotTakenForAWrongPassword) {
    run_start_up();
    // Broken only after start-up succeeded, so only the queries of the login itself meet the
    // unreachable database.
    point_at_closed_port();
    log_in("cmartin", "secret");
    EXPECT_EQ(fake.messages.messages, QStringList{"Il n'y a pas de connexion à la base de données"});
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");
    EXPECT_EQ(screen_after_login(), "Identification");
    // A user id of 0 means no session was started.
    EXPECT_EQ(session_of(*kiosk).id_user(), 0u);
}

// Whether the espace uses plans cannot be read while the rest answers: no
// session starts on a guess, unlimited time least of all.
TEST_F(LoginTest, APlansLookUpThatFailsRefusesWithTheDatabaseMessage) {
    give_daily_credit(visitor, 30);
    run_start_up();
    // Read before the fault, because reservations() itself reads the database.
    const QStringList rows_before = reservations();
    // From here reads of tab_config fail while the other tables still answer, until give_back is
    // called.
    SelectRevoked fault(sql, "tab_config");

    log_in("cmartin", "secret");
    EXPECT_EQ(fake.messages.messages, QStringList{"Il n'y a pas de connexion à la base de données"});
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");
    EXPECT_EQ(screen_after_login(), "Identification");
    EXPECT_EQ(session_of(*kiosk).id_user(), 0u);
    EXPECT_EQ(reservations(), rows_before);
    // The login is still the visitor login, reservations picked up included.
    EXPECT_TRUE(running_timers().contains("Timer2"));

    // Once reads work again, the same login succeeds, so the failed attempt left no state behind.
    // With 30 minutes of daily credit the session is limited.
    fault.give_back();
    log_in("cmartin", "secret");
    EXPECT_EQ(screen_after_login(), "Compteur_temps");
    EXPECT_FALSE(session_of(*kiosk).unlimited_credit());
}

TEST_F(LoginTest, ARowOfNobodyOnThisWorkstationStillMakesItOccupied) {
    // An open row of user 0 on workstation 7 still blocks the visitor: any open row on this
    // workstation counts, whoever it belongs to.
    open_row(0, 7);
    run_start_up();
    log_in("cmartin", "secret");
    EXPECT_EQ(fake.messages.messages, QStringList{"Le poste est déjà occupé"});
}

// Statuses 0 and 5 are none of the 1, 2 and 3 used by the other tests. Logging in with them must
// show no message, write no row and leave the screen as it was.
TEST_F(LoginTest, AccountsOfNoKnownKindChangeNothing) {
    add_user(20, "zero", "zero", 0);
    add_user(21, "cinq", "cinq", 5);
    run_start_up();
    for (const char *login : {"zero", "cinq"}) {
        log_in(login, login);
        EXPECT_TRUE(fake.messages.messages.isEmpty());
        // Unlike a refusal, the fields keep what was typed.
        EXPECT_EQ(login_field()->text(), login);
        EXPECT_EQ(password_field()->text(), login);
        EXPECT_EQ(screen_after_login(), "Identification");
    }
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_resa"), 0);
}

TEST_F(LoginTest, ALoginWaitingForItsAnswerCannotBeSentAgain) {
    run_start_up();
    login_field()->setText("cmartin");
    password_field()->setText("faux");
    auto *connect_button = kiosk->window().findChild<QPushButton *>("Identification_bouton_connexion");
    // The first click starts the check and disables the button until the answer comes. The second
    // click and the Return in the password field must therefore send nothing, and settle then
    // finds a single refusal message.
    QTest::mouseClick(connect_button, Qt::LeftButton);
    EXPECT_FALSE(connect_button->isEnabled());
    QTest::mouseClick(connect_button, Qt::LeftButton);
    QTest::keyClick(password_field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(fake.messages.messages, QStringList{"Identifiant ou mot de passe incorrect"});
    // The button is enabled again once the answer has come, so a new attempt is possible.
    EXPECT_TRUE(connect_button->isEnabled());
}

TEST_F(LoginTest, EnterInTheLoginFieldDoesNotLogIn) {
    run_start_up();
    login_field()->setText("cmartin");
    password_field()->setText("secret");
    // Return in the login field must not submit, even with both fields filled correctly.
    QTest::keyClick(login_field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(screen_after_login(), "Identification");
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_resa"), 0);

    // The same fields sent through the button do log in, which shows the Return above was ignored
    // and not refused.
    QTest::mouseClick(kiosk->window().findChild<QPushButton *>("Identification_bouton_connexion"),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(screen_after_login(), "Compteur_temps");
}

// Logins are matched literally, and passwords by the MD5 of their Windows-1252 bytes.
struct LiteralCase {
    const char *label;
    const char *login;
    const char *password;
};

void PrintTo(const LiteralCase &c, std::ostream *os) {
    *os << c.label;
}

class LiteralLoginTest : public LoginTest, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(LiteralLoginTest, MatchesItsAccountOnly) {
    const LiteralCase c = GetParam();
    const QString login = QString::fromUtf8(c.login), password = QString::fromUtf8(c.password);
    // Id 30 is the account that must match; the near miss added next takes id 31.
    add_user(30, login, password, 1);
    // Near misses that a loose comparison or a broken escape would let in.
    add_user(31, login + "x", password, 1);
    run_start_up();

    log_in(login, password);

    // On failure, prints the messages shown, joined by '|'.
    EXPECT_TRUE(fake.messages.messages.isEmpty()) << fake.messages.messages.join("|").toStdString();
    // Id 30 and not 31: the account whose login only starts with the typed text must not match.
    EXPECT_EQ(session_of(*kiosk).id_user(), 30u);
    EXPECT_EQ(screen_after_login(), "Compteur_temps");
}

// An apostrophe or a backslash would break a hand-built SQL literal, and the accented and euro
// cases exercise how logins and passwords are encoded.
INSTANTIATE_TEST_SUITE_P(Logins, LiteralLoginTest,
                         ::testing::Values(LiteralCase{"apostrophe", "o'neil", "pass"},
                                           LiteralCase{"backslash", "dom\\ain", "pass"},
                                           LiteralCase{"accented login", "hélène", "pass"},
                                           LiteralCase{"e acute in the password", "eric", "café"},
                                           LiteralCase{"euro sign in the password", "euro", "5€"}),
                         CaseLabelName());

// The hash is computed by the database over the bytes E9 80. The login succeeds only if the client
// hashes "é€" as those two bytes; its UTF-8 form is five bytes and would give another hash.
TEST_F(LoginTest, PasswordHashIsTheMd5OfItsWindows1252Bytes) {
    // "é" is 0xE9 and "€" 0x80 in Windows-1252.
    sql.exec("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
             "(40, 'cp1252', MD5(UNHEX('E980')), 1)");
    run_start_up();
    log_in("cp1252", QString::fromUtf8("é€"));
    EXPECT_EQ(session_of(*kiosk).id_user(), 40u);
}

// Setting usage_computer to 2 on workstation 7 puts the start-up in staff-only login, which SetUp
// asserts before each test.
class StaffOnlyLoginTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        sql.exec("UPDATE tab_computer SET usage_computer = 2 WHERE id_computer = 7");
        run_start_up();
        ASSERT_TRUE(state_of(*kiosk).staff_only_login());
    }
};

TEST_F(StaffOnlyLoginTest, RefusesVisitorsWhateverTheirCredit) {
    // The visitor has valid credentials, yet is refused by the workstation's usage alone.
    log_in("cmartin", "secret");
    EXPECT_EQ(fake.messages.messages, QStringList{"pas d'autorisation pour se connecter sur ce poste"});
    EXPECT_EQ(login_field()->text(), "");
}

TEST_F(StaffOnlyLoginTest, StaffStartsASessionInTheTray) {
    log_in("animateur", "staffpass");
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    // A staff row with 999 where open_row writes 90. Staff-only login is then cleared, the window
    // goes to the tray and Timer4 runs.
    EXPECT_EQ(reservations(), QStringList{"12:999:0"});
    EXPECT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());
    EXPECT_EQ(part_of<TrayIcon>(*kiosk).hint(), "Kiolan Animateur");
    EXPECT_FALSE(state_of(*kiosk).staff_only_login());
    EXPECT_TRUE(running_timers().contains("Timer4"));
}

TEST_F(StaffOnlyLoginTest, StaffOpenElsewhereIsRefused) {
    // Staff-only login still refuses a staff account already open elsewhere; the set-up login
    // below does not.
    open_row(staff, 9);
    log_in("animateur", "staffpass");
    EXPECT_EQ(fake.messages.messages, QStringList{"Vous êtes déjà connecté sur un poste"});
}

TEST_F(LoginTest, SetUpLoginLetsStaffThroughEvenWhenOpenElsewhere) {
    // usage_computer 0 makes the start-up require set-up. The staff row open on workstation 9 must
    // not stop the login.
    sql.exec("UPDATE tab_computer SET usage_computer = 0 WHERE id_computer = 7");
    open_row(staff, 9);
    run_start_up();
    ASSERT_TRUE(state_of(*kiosk).setup_required());

    log_in("animateur", "staffpass");

    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_EQ(visible_screens(), QStringList{"Parametrage"});
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Paramétrage");
    EXPECT_EQ(kiosk->window().size(), QSize(950, 600));
    // No staff row is opened for the set-up.
    EXPECT_EQ(reservations(), QStringList{"12:90:0"});
}

TEST_F(LoginTest, StaffOnTheVisitorLoginUnlocksTheDesktopAndWithdraws) {
    // With a desktop shell configured, the staff login must run its start command exactly once and
    // stop the timer named Timer_premier_plan_application.
    fake.platform().settings.desktop_shell_processes = {"xfce4-panel"};
    fake.platform().settings.desktop_shell_start_command = "xfce4-panel &";
    run_start_up();
    log_in("animateur", "staffpass");
    EXPECT_EQ(reservations(), QStringList{"12:999:0"});
    EXPECT_FALSE(running_timers().contains("Timer_premier_plan_application"));
    EXPECT_EQ(fake.commands.commands, QStringList{"xfce4-panel &"});
    EXPECT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());
}

TEST_F(LoginTest, PowerButtonChordRevealsAndAnyOtherKeyHides) {
    run_start_up();
    auto *power_off = kiosk->window().findChild<QPushButton *>("Identification_bouton_arret_poste");
    // Ctrl+Shift+Alt+F11 in the login field shows the power buttons, and the next key, here A,
    // hides them.
    QTest::keyClick(login_field(), Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(power_off->isVisible());
    QTest::keyClick(login_field(), Qt::Key_A);
    EXPECT_FALSE(power_off->isVisible());
    // The chord without all of its modifiers is any other key.
    QTest::keyClick(login_field(), Qt::Key_F11, Qt::ControlModifier);
    EXPECT_FALSE(power_off->isVisible());

    // Settings reset, config_menu_logiciel set to 0 and a second start-up. Ctrl+Shift+F11 must
    // then leave the power-off button hidden.
    set_settings(false, false, true);
    sql.exec("UPDATE tab_config_logiciel SET config_menu_logiciel = 0");
    run_start_up();
    QTest::keyClick(login_field(), Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(power_off->isVisible());
}

} // namespace
