// The set-up screen against the real database, driven through its real
// controls: its three fills, the name choice and the refresh, "Valider" with
// its results, the refusals of the edits, the MAC help, "Installer plus tard",
// and the tray's "Paramètres" during a staff session.
#include "client/setup/SetupScreen.h"
#include "client/configuration/ConfigFiles.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "client/sessions/ChargeJournal.h"
#include "client/startup/StartUp.h"
#include "client/workstation/TrayIcon.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/GeneralLog.h"
#include "tests/support/NamedChild.h"
#include "tests/support/ServerAdministrator.h"
#include "tests/support/SmallTmpfs.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// The id of the staff account added in SetUp; it is also the first field of every reservation text
// these tests compare, as in "12:999:0".
constexpr int staff = 12;
// The first item of the name list on a new workstation; first_then_sorted keeps it at index 0 when
// the other names are sorted.
const QString name_prompt = "Choisissez le nom du poste ...";
const QString mac_prompt = "choisissez votre adresse mac ...";
// When start-up cannot reach the database, this is the only item in both lists.
const QString no_database = "Pas de connexion à la base de données";
// This must match the client's statement character for character, backquotes and the quoted '1'
// included. The thousand-computer test requires it to appear exactly once in the general log.
const QString list_statement =
    "SELECT `nom_computer` FROM `tab_computer` WHERE `configurer_kiolan_computer`!='1'";

// Reads every item text in index order, so a comparison checks order and duplicates as well as
// content. An empty combo box gives an empty list.
QStringList items(const QComboBox *list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The first item, then the others sorted: the server lists them in an order of its own.
QStringList first_then_sorted(QStringList texts) {
    // Lists of zero or one item are returned unchanged. Otherwise only the items from index 1 on
    // are sorted. For example, {prompt, poste-08, poste-07} becomes {prompt, poste-07, poste-08}.
    if (texts.size() > 1)
        std::sort(texts.begin() + 1, texts.end());
    return texts;
}

// Builds on SessionFixture by adding the staff account and three fake adapters. It reaches the
// set-up screen's controls by object name and drives them with mouse and key events rather than
// setters, so the screen's own signal handling runs.
class SetupScreenTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        set_settings(false, false, true);
        // Account 12 with password staffpass; every log_in in these tests uses it.
        add_user(staff, "animateur", "staffpass", 3, "Durand", "Paul");
        // The first adapter is the one computer 7 is bound by; the second has an address of its own.
        fake.network.set_three_adapters();
        // The tests expect this address in the IP label when the second MAC is picked, and in row
        // 8 after Valider.
        fake.network.adapter_list[1].ipv4 = "10.0.0.22";
    }

    // Looks the child up under the kiosk's SetupScreen on every call, so a screen that has been
    // refilled or reopened is read as it is now. T defaults to QWidget for visibility and enabled
    // checks.
    template <typename T = QWidget> T *control(const char *name) const {
        return named_child<T>(part_of<SetupScreen>(*kiosk), name);
    }
    QComboBox *names() const { return control<QComboBox>("Parametrage_combobox_nom_poste"); }
    QComboBox *macs() const { return control<QComboBox>("Parametrage_combobox_adresse_mac"); }
    QRadioButton *radio(const char *name) const { return control<QRadioButton>(name); }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QString espace_text() const { return control<QLabel>("Parametrage_label_espace_lier")->text(); }
    QString ip_text() const { return control<QLabel>("Parametrage_label_adresse_ip_lier")->text(); }
    // True only when the set-up screen is the single visible screen; any other screen shown
    // alongside it makes this false.
    bool on_setup_screen() const { return visible_screens() == QStringList{"Parametrage"}; }

    void click(const char *name) const {
        // Searches the whole window, not just the set-up screen, so the staff screen's
        // "staff_screen_parametres" button can also be clicked this way.
        auto *button = kiosk->window().findChild<QAbstractButton *>(name);
        // A failed ASSERT here returns from this helper only, not from the calling test. The name
        // is streamed into the failure message.
        ASSERT_NE(button, nullptr) << name;
        // On the left edge: a radio button answers on its circle and caption only.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Picks an item as a person does, one step of the arrow keys at a time.
    void pick(QComboBox *list, const QString &item) {
        // findText gives -1 for a missing item; the ASSERT stops there before the loop could step
        // forever.
        const int index = list->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        // Each arrow key moves one step and changes the current index, as a person's key press
        // would. For example, going from index 0 to 2 sends Down twice, settling after each press.
        while (list->currentIndex() != index) {
            QTest::keyClick(list, index > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            // Lets the screen finish its reaction to each step, such as looking up the espace,
            // before the next key.
            settle();
        }
    }
    // Key by key, accented letters included.
    void type(const char *name, const QString &text) {
        QLineEdit *field = edit(name);
        // Clearing first makes the typed text replace the field's content instead of adding to it.
        field->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, c, Qt::NoModifier);
    }
    // Clicks Valider and waits for the screen to act on it. Tests that check the button while a
    // validation is still pending click without settling instead.
    void validate() {
        click("Bouton_valider_parametrage");
        settle();
    }

    // Inserts a computer row with a name, a room and its configured flag. The name is pasted into
    // the statement as it is. id_salle 3 is the room the tests see as "Espace Jean Jaurès".
    void add_computer(int id, const QString &name, int configurer, int id_salle = 3) {
        sql.exec(
            QString(
                "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, configurer_kiolan_computer) "
                "VALUES (%1, '%2', %3, %4)")
                .arg(id)
                .arg(name)
                .arg(id_salle)
                .arg(configurer));
    }
    // The machine is known by no row: the set-up login, then staff opens the set-up screen.
    void unbind_workstation() {
        QFile::remove(config_files::mac_file_name);
        // Row 7 keeps its name, so poste-07 shows up among the unconfigured names once this has
        // run.
        sql.exec("UPDATE tab_computer SET configurer_kiolan_computer = 0, adresse_mac_computer = '' WHERE "
                 "id_computer = 7");
    }
    void open_as_new_workstation() {
        unbind_workstation();
        // With no MAC file and no bound row, start-up shows the set-up login. The staff login then
        // leads to the set-up screen.
        run_start_up();
        log_in("animateur", "staffpass");
        // This ASSERT ends only the helper, so a caller carries on even if the screen did not
        // appear.
        ASSERT_TRUE(on_setup_screen());
    }
    void start_staff_session() {
        // Row 7 is left bound here, so the staff login opens a session instead of the set-up
        // screen.
        run_start_up();
        log_in("animateur", "staffpass");
        // Exactly one reservation must exist, for account 12, before the session is left.
        ASSERT_EQ(reservations(), QStringList{"12:999:0"});
    }
    void choose_settings_in_tray() {
        // Fires the tray action directly, without opening a menu; settle lets the switch to the
        // set-up screen finish.
        kiosk->window().findChild<QAction *>("Paramtres1")->trigger();
        settle();
    }

    // Joins five columns of one row with '|'. CONCAT_WS drops NULLs but keeps empty strings, so
    // "1||||0" means usage 1, empty MAC, IP and host name, and flag 0. An unknown id gives an
    // empty string.
    QString computer_row(int id) {
        return sql
            .value(
                QString(
                    "SELECT CONCAT_WS('|', usage_computer, adresse_mac_computer, adresse_ip_computer, "
                    "nom_hote_computer, configurer_kiolan_computer) FROM tab_computer WHERE id_computer = %1")
                    .arg(id))
            .toString();
    }
    static QByteArray db_file_bytes() {
        QFile file(config_files::db_file_name);
        // A missing or unreadable file gives empty bytes, so a before-and-after comparison also
        // holds when there is no file at all.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings the tests connect with, in DbConfig's field order, for comparison with
    // read_db_config after Valider.
    DbConfig test_settings() const { return {sql.name(), sql.host(), sql.user(), sql.password()}; }
    // Returns the stored address and whether it is tied to an adapter other than this machine's.
    // With nothing stored it returns an empty address and true, so "nothing stored" never equals a
    // pair of (address, false).
    std::pair<QString, bool> stored_mac() const {
        const std::optional<StoredMac> stored = read_mac_config(fake.network);
        if (!stored)
            return {QString(), true};
        return {stored->adresse_mac, stored->adapter != StoredMac::Adapter::this_machine};
    }
    // The login screen alone, with set-up still required, staff-only login and the set-up title.
    // This is the state start-up leaves when the machine is not bound.
    bool on_setup_login() const {
        return visible_screens() == QStringList{"Identification"} && state_of(*kiosk).setup_required() &&
               state_of(*kiosk).staff_only_login() && kiosk->window().windowTitle() == "Kiolan - Paramétrage";
    }
};

TEST(SetupScreenControls, CarryTheirCaptionsAndTheDocumentedTabOrder) {
    // A bare SetupScreen with no kiosk and no database, so only the fixed captions, the default
    // radio button, the password masking and the tab order are checked.
    SetupScreen screen;
    const std::pair<const char *, const char *> captions[] = {
        {"Parametrage_label_titre", "Paramétrage"},
        {"Parametrage_label_ligne1",
         "L'installation de Kiolan a été réalisée sur votre poste de travail. Il vous "
         "faut dès à présent procéder à son paramétrage."},
        {"Parametrage_label_ligne2", "Merci de renseigner les paramètres suivants."},
        {"Parametrage_label_type_poste", "Type de poste :"},
        {"Parametrage_label_espace", "Espace :"},
        {"Parametrage_label_nom_poste", "Nom du poste :"},
        {"Parametrage_label_adresse_mac", "Adresse Mac :"},
        {"Parametrage_label_adresse_ip", "Adresse Ip interne :"},
        {"Parametrage_label_nom_table_bdd", "Nom de la base de données :"},
        {"Parametrage_label_adresse_bdd", "Adresse de la base de données :"},
        {"Parametrage_label_nom_bdd", "Nom d'utilisateur de la base de données :"},
        {"Parametrage_label_mdp_bdd", "Mot de passe de la base de données :"},
    };
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(named_child<QLabel>(screen, name)->text(), QString(caption)) << name;
    const std::pair<const char *, const char *> buttons[] = {
        {"Parametrage_radio_type_poste_usager", "usager"},
        {"Parametrage_radio_type_poste_animateur", "animateur"},
        {"Bouton_retour_parametrage", "Installer plus tard"},
        {"Bouton_valider_parametrage", "Valider"},
    };
    for (const auto &[name, caption] : buttons)
        EXPECT_EQ(named_child<QAbstractButton>(screen, name)->text(), QString(caption)) << name;
    EXPECT_TRUE(named_child<QRadioButton>(screen, "Parametrage_radio_type_poste_usager")->isChecked());
    EXPECT_EQ(named_child<QLineEdit>(screen, "Parametrage_edit_mdp_bdd")->echoMode(), QLineEdit::Password);

    // The expected focus order. Widgets not listed here, such as the refresh and help buttons, are
    // skipped while the chain is read.
    const QStringList order{"Parametrage_radio_type_poste_usager",
                            "Parametrage_radio_type_poste_animateur",
                            "Parametrage_combobox_nom_poste",
                            "Parametrage_combobox_adresse_mac",
                            "Parametrage_edit_nom_table_bdd",
                            "Parametrage_edit_adresse_bdd",
                            "Parametrage_edit_nom_bdd",
                            "Parametrage_edit_mdp_bdd",
                            "Bouton_retour_parametrage",
                            "Bouton_valider_parametrage"};
    QStringList chain;
    QWidget *first = named_child<QWidget>(screen, "Parametrage_radio_type_poste_usager");
    QWidget *widget = first;
    // Qt's focus chain is a ring, so the walk stops when it comes back to the first radio button.
    // Listed names are kept in the order they are met.
    do {
        if (order.contains(widget->objectName()))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first);
    EXPECT_EQ(chain, order);
}

TEST_F(SetupScreenTest, NewWorkstationListsThePromptsTheUnconfiguredNamesAndTheAdapters) {
    // Row 9 is configured and must be left out. Row 7, unbound by the helper, is listed alongside
    // row 8.
    add_computer(8, "poste-08", 0);
    add_computer(9, "poste-09", 1);
    open_as_new_workstation();

    EXPECT_EQ(first_then_sorted(items(names())), QStringList({name_prompt, "poste-07", "poste-08"}));
    EXPECT_EQ(names()->currentIndex(), 0);
    EXPECT_EQ(espace_text(), "Espace non défini");
    // The three adapters appear in the fake network's order, behind the prompt.
    EXPECT_EQ(items(macs()), QStringList{mac_prompt} + FakeNetwork::three_mac_texts());
    EXPECT_EQ(macs()->currentIndex(), 0);
    EXPECT_TRUE(radio("Parametrage_radio_type_poste_usager")->isChecked());
    EXPECT_FALSE(radio("Parametrage_radio_type_poste_animateur")->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{
             radio("Parametrage_radio_type_poste_usager"), radio("Parametrage_radio_type_poste_animateur"),
             names(), macs(), control("Bouton_valider_parametrage")})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(control("Parametrage_bouton_actualiser_nom_poste")->isVisible());
    EXPECT_TRUE(control("Parametrage_bouton_aide_adresse_mac")->isVisible());
    // No adapter has the prompt's address: the host name's.
    EXPECT_EQ(ip_text(), "192.168.1.21");
    EXPECT_EQ(edit("Parametrage_edit_nom_table_bdd")->text(), sql.name());
    EXPECT_EQ(edit("Parametrage_edit_adresse_bdd")->text(), sql.host());
    EXPECT_EQ(edit("Parametrage_edit_nom_bdd")->text(), sql.user());
    // The stored password is there, masked.
    QLineEdit *password = edit("Parametrage_edit_mdp_bdd");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), sql.password());
    // displayText is the masked form, so it must not contain the password itself.
    EXPECT_FALSE(password->displayText().contains(sql.password()));
    EXPECT_TRUE(fake.messages.messages.isEmpty());
}

TEST_F(SetupScreenTest, PickingANameShowsItsEspaceOrNone) {
    add_computer(8, "poste-08", 0);
    // Room 42 has no espace, so picking this name must rewrite the label back to "Espace non
    // défini".
    add_computer(11, "poste-sans-salle", 0, 42);
    open_as_new_workstation();

    pick(names(), "poste-08");
    EXPECT_EQ(espace_text(), "Espace Jean Jaurès");
    pick(names(), "poste-sans-salle");
    EXPECT_EQ(espace_text(), "Espace non défini");
}

TEST_F(SetupScreenTest, PickingAnAdapterShowsTheAddressThatWillBeRecorded) {
    open_as_new_workstation();
    // The second adapter has an address of its own, which replaces the host name's address in the
    // label.
    pick(macs(), FakeNetwork::three_mac_texts()[1]);
    EXPECT_EQ(ip_text(), "10.0.0.22");
    pick(macs(), FakeNetwork::three_mac_texts()[2]);
    // The third adapter gives the same address as the prompt, 192.168.1.21.
    EXPECT_EQ(ip_text(), "192.168.1.21");
}

// label names the test instance through CaseLabelName; usage is the value expected in
// usage_computer; title is the window title after Valider.
struct UsageCase {
    const char *label;
    const char *radio;
    int usage;
    const char *title;
};

class NewWorkstationValidation : public SetupScreenTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(NewWorkstationValidation, BindsTheRowWritesBothFilesAndShowsTheLoginThatFits) {
    const UsageCase c = GetParam();
    add_computer(8, "poste-08", 0);
    open_as_new_workstation();
    pick(names(), "poste-08");
    pick(macs(), FakeNetwork::three_mac_texts()[1]);
    // Clicked after both picks, so the radio choice is the last change before Valider.
    click(c.radio);

    validate();

    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_EQ(computer_row(8), QString("%1|3C-97-0E-12-AB-CD|10.0.0.22|poste-01|1").arg(c.usage));
    // false means the stored MAC is tied to this machine.
    EXPECT_EQ(stored_mac(), std::pair(FakeNetwork::three_mac_texts()[1], false));
    EXPECT_EQ(read_db_config(), test_settings());
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(kiosk->window().windowTitle(), c.title);
    EXPECT_FALSE(state_of(*kiosk).setup_required());
    // The login screen names the newly bound row, poste-08, rather than poste-07.
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).workstation_name(), "poste-08");
}

INSTANTIATE_TEST_SUITE_P(
    Usages, NewWorkstationValidation,
    ::testing::Values(UsageCase{"visitor", "Parametrage_radio_type_poste_usager", 1, "Kiolan"},
                      UsageCase{"staff", "Parametrage_radio_type_poste_animateur", 2, "Kiolan - Animateur"}),
    CaseLabelName());

// notification_area sets whether the fake screen offers a tray. That decides whether settings are
// opened from the tray action or from the staff screen's button.
struct TrayCase {
    const char *label;
    bool notification_area;
};

class SettingsFromAStaffSession : public SetupScreenTest, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(SettingsFromAStaffSession, CloseTheStaffRowAndShowTheConfiguredWorkstationFirst) {
    fake.screen.tray = GetParam().notification_area;
    add_computer(8, "poste-08", 0);
    add_computer(9, "poste-09", 1);
    add_computer(10, "POSTE-07", 0); // the workstation's own name but for its letter case
    start_staff_session();

    if (GetParam().notification_area)
        choose_settings_in_tray();
    else
        click("staff_screen_parametres");
    settle();

    // The staff reservation is closed: its text goes from "12:999:0" to "12:0:2".
    EXPECT_EQ(reservations(), QStringList{"12:0:2"});
    EXPECT_TRUE(on_setup_screen());
    EXPECT_TRUE(kiosk->window().isVisible());
    // Leaving the session takes the window out of the tray and hides the icon. The next lines
    // check that its hint is cleared and Timer4 is stopped.
    EXPECT_FALSE(part_of<TrayIcon>(*kiosk).window_in_tray());
    EXPECT_FALSE(part_of<TrayIcon>(*kiosk).is_shown());
    EXPECT_EQ(part_of<TrayIcon>(*kiosk).hint(), "");
    EXPECT_FALSE(running_timers().contains("Timer4"));
    EXPECT_EQ(kiosk->window().windowTitle(), "Kiolan - Paramétrage");
    EXPECT_EQ(kiosk->window().size(), QSize(950, 600));
    EXPECT_TRUE(state_of(*kiosk).setup_required());
    EXPECT_TRUE(state_of(*kiosk).staff_only_login());

    // On a configured workstation there is no prompt: its own name comes first, then the other
    // unconfigured rows. Neither poste-09 (configured) nor POSTE-07 is among the items.
    EXPECT_EQ(items(names()), QStringList({"poste-07", "poste-08"}));
    EXPECT_EQ(names()->currentIndex(), 0);
    EXPECT_EQ(espace_text(), "Espace Jean Jaurès");
    EXPECT_EQ(items(macs()), FakeNetwork::three_mac_texts());
    // The current MAC is the one row 7 is bound by, not the first in the list.
    EXPECT_EQ(macs()->currentText(), adapter_mac);
    EXPECT_TRUE(radio("Parametrage_radio_type_poste_usager")->isChecked());
    EXPECT_TRUE(radio("Parametrage_radio_type_poste_animateur")->isEnabled());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, SettingsFromAStaffSession,
                         ::testing::Values(TrayCase{"notification area", true},
                                           TrayCase{"small window", false}),
                         CaseLabelName());

TEST_F(SetupScreenTest, StaffWorkstationReopenedFromTheTrayHasAnimateurChecked) {
    // Usage 2 on row 7 must preselect animateur when the screen is reopened.
    sql.exec("UPDATE tab_computer SET usage_computer = 2 WHERE id_computer = 7");
    start_staff_session();
    choose_settings_in_tray();
    EXPECT_FALSE(radio("Parametrage_radio_type_poste_usager")->isChecked());
    EXPECT_TRUE(radio("Parametrage_radio_type_poste_animateur")->isChecked());
}

TEST_F(SetupScreenTest, StaffRowThatCannotBeClosedNowIsClosedByTheNextStartUp) {
    start_staff_session();
    // With the server unreachable, the close cannot be written. It is kept as one ChargeJournal
    // entry, and the reservation stays open.
    point_at_closed_port();
    choose_settings_in_tray();
    EXPECT_TRUE(on_setup_screen());
    EXPECT_EQ(reservations(), QStringList{"12:999:0"});
    ASSERT_EQ(ChargeJournal().entries().size(), 1u);

    folder.bind_test_database();
    // The next start-up against the working database writes the kept close and empties the
    // journal.
    run_start_up();
    EXPECT_EQ(reservations(), QStringList{"12:0:2"});
    EXPECT_TRUE(ChargeJournal().entries().empty());
}

// The staff row's close is kept before the database is asked, as a visitor's
// is: a client ended while the write waits leaves no staff row open for good.
TEST_F(SetupScreenTest, StaffRowCloseIsKeptBeforeItIsWritten) {
    start_staff_session();
    // The row count is used as the expected id of the single reservation the staff login opened.
    const auto id_resa = static_cast<std::uint32_t>(sql.count("SELECT id_resa FROM tab_resa"));
    ServerAdministrator admin = ServerAdministrator::over_socket();
    // A read lock on tab_resa makes the client's close statement wait, so the journal can be read
    // while the write is pending.
    admin.lock_for_reads(sql.name(), "tab_resa");
    // Not settled: the close has to be caught while it is still blocked.
    kiosk->window().findChild<QAction *>("Paramtres1")->trigger();
    // Waiting until a statement is queued behind the lock shows the write has been sent.
    ASSERT_TRUE(admin.wait_until_read_lock_holds_a_statement(sql.name()));
    EXPECT_EQ(ChargeJournal().entries(),
              (std::vector<ReservationClose>{{id_resa, 0, ReservationStatus::uncharged}}));
    admin.unlock();
    // Once the lock is released the write completes, and the journal entry must be gone.
    settle();
    EXPECT_EQ(reservations(), QStringList{"12:0:2"});
    EXPECT_TRUE(ChargeJournal().entries().empty());
}

TEST_F(SetupScreenTest, RefreshOnAConfiguredWorkstationWithNoOtherUnconfiguredEmptiesTheList) {
    start_staff_session();
    choose_settings_in_tray();
    ASSERT_EQ(items(names()), QStringList{"poste-07"});
    ASSERT_EQ(espace_text(), "Espace Jean Jaurès");

    // Refresh lists only rows not configured. Row 7, listed when the screen opened, is configured,
    // so the list ends empty with no current index and no espace.
    click("Parametrage_bouton_actualiser_nom_poste");
    settle();

    EXPECT_EQ(items(names()), QStringList());
    EXPECT_EQ(names()->currentIndex(), -1);
    EXPECT_EQ(espace_text(), "Espace non défini");
}

TEST_F(SetupScreenTest, RefreshOnANewWorkstationListsTheComputersUnconfiguredSince) {
    open_as_new_workstation();
    // Row 8 is added after the screen has opened. Refresh picks it up, and the prompt stays first
    // with no espace chosen.
    add_computer(8, "poste-08", 0);
    click("Parametrage_bouton_actualiser_nom_poste");
    settle();
    EXPECT_EQ(first_then_sorted(items(names())), QStringList({name_prompt, "poste-07", "poste-08"}));
    EXPECT_EQ(espace_text(), "Espace non défini");
}

TEST_F(SetupScreenTest, WithoutDatabaseOnlyTheSettingsCanBeChangedAndWorkingOnesLeadToTheSetUpLogin) {
    // Start-up that cannot connect shows the set-up screen straight away, without a login.
    point_at_closed_port();
    run_start_up();
    ASSERT_TRUE(on_setup_screen());

    for (const char *name :
         {"Parametrage_radio_type_poste_usager", "Parametrage_radio_type_poste_animateur"}) {
        EXPECT_FALSE(radio(name)->isChecked()) << name;
        EXPECT_FALSE(radio(name)->isEnabled()) << name;
    }
    EXPECT_EQ(items(names()), QStringList{no_database});
    EXPECT_EQ(items(macs()), QStringList{no_database});
    EXPECT_FALSE(names()->isEnabled());
    EXPECT_FALSE(macs()->isEnabled());
    EXPECT_EQ(espace_text(), "Il n'y a pas de connexion à la base de données");
    EXPECT_FALSE(control("Parametrage_bouton_actualiser_nom_poste")->isVisible());
    EXPECT_FALSE(control("Parametrage_bouton_aide_adresse_mac")->isVisible());
    // The address edit shows the stored, unreachable setting.
    EXPECT_EQ(edit("Parametrage_edit_adresse_bdd")->text(), "127.0.0.2");
    EXPECT_EQ(ip_text(), "192.168.1.21");

    // Typing the working host and pressing Valider saves the settings, writes an empty MAC file
    // and leads to the set-up login.
    type("Parametrage_edit_adresse_bdd", sql.host());
    validate();

    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_EQ(read_db_config(), test_settings());
    EXPECT_TRUE(QFile::exists(config_files::mac_file_name));
    EXPECT_EQ(QFile(config_files::mac_file_name).size(), 0);
    // Row 7 keeps its usage, MAC and flag, while its IP and host name are empty.
    EXPECT_EQ(computer_row(7), "1|00-1A-2B-3C-4D-5E|||1");
    EXPECT_TRUE(on_setup_login());

    // The staff login leads to the set-up screen of a new workstation.
    log_in("animateur", "staffpass");
    ASSERT_TRUE(on_setup_screen());
    EXPECT_TRUE(radio("Parametrage_radio_type_poste_usager")->isChecked());
    EXPECT_TRUE(radio("Parametrage_radio_type_poste_usager")->isEnabled());
    EXPECT_EQ(items(names()).first(), name_prompt);
    EXPECT_TRUE(names()->isEnabled());
}

// What goes wrong on "Valider", and what the screen says.
enum class Twist { wrong_password, failing_update, full_folder, prompts_left };

struct ResultCase {
    const char *label;
    Twist twist;
    // The exact texts the fake message box must have received, in order.
    QStringList messages;
    bool row_bound;      // computer 7 bound to the first adapter
    bool back_to_set_up; // the start-up ran and led back to the set-up login
};

class ValidationResults : public SetupScreenTest, public ::testing::WithParamInterface<ResultCase> {
protected:
    void TearDown() override {
        // Dropped whether or not the case created it, so a failed case cannot leave updates
        // refused for the next test.
        sql.exec("DROP TRIGGER IF EXISTS computer_refused");
        SetupScreenTest::TearDown();
    }
};

TEST_P(ValidationResults, AreSaidAndLeadWhereTheyShould) {
    const ResultCase c = GetParam();
    std::optional<SmallTmpfs> disk;
    if (c.twist == Twist::full_folder) {
        // The current directory is moved onto the small disk before the test database is bound.
        // The disk is filled only after the settings file has been read, so writing a file there
        // then fails.
        disk.emplace(folder.file("disk"), 64);
        if (!disk->mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        ASSERT_TRUE(QDir::setCurrent(disk->path()));
        folder.bind_test_database();
    }
    open_as_new_workstation();
    if (c.twist != Twist::prompts_left) {
        pick(names(), "poste-07");
        pick(macs(), adapter_mac);
    }
    if (c.twist == Twist::wrong_password)
        type("Parametrage_edit_mdp_bdd", "not-the-password");
    if (c.twist == Twist::failing_update)
        sql.exec("CREATE TRIGGER computer_refused BEFORE UPDATE ON tab_computer FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    // Read before the disk is filled, so a failed write can be told apart from a changed settings
    // file.
    const QByteArray db_file_before = db_file_bytes();
    if (disk)
        disk->fill_up();

    validate();

    EXPECT_EQ(fake.messages.messages, c.messages);
    // Only the tail is checked, since usage depends on the radio button; on failure the whole row
    // is streamed.
    EXPECT_EQ(computer_row(7).endsWith("|00-1A-2B-3C-4D-5E|192.168.1.21|poste-01|1"), c.row_bound)
        << computer_row(7).toStdString();
    if (c.back_to_set_up)
        EXPECT_TRUE(on_setup_login());
    else
        EXPECT_TRUE(on_setup_screen());
    if (disk) {
        EXPECT_EQ(db_file_bytes(), db_file_before);
        EXPECT_EQ(read_db_config(), test_settings());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationResults,
    ::testing::Values(ResultCase{"settings that do not connect",
                                 Twist::wrong_password,
                                 {"la nouvelle configuration de la bdd est mauvaise"},
                                 false,
                                 false},
                      ResultCase{"failing update",
                                 Twist::failing_update,
                                 {"la configuration avec la base de données n'a pas fonctionné"},
                                 false,
                                 false},
                      // The old settings still work: the row is bound, but no MAC file could be written.
                      ResultCase{"folder that cannot be written",
                                 Twist::full_folder,
                                 {"l'écriture du fichier texte n'a pas réussi"},
                                 true,
                                 true},
                      // Saved as they are: no row has the prompt's name, no adapter its address.
                      ResultCase{"prompts left selected", Twist::prompts_left, {}, false, true}),
    CaseLabelName());

struct RefusalCase {
    const char *label;
    const char *edit;
    QString text;
    const char *message;
};

class EditRefusals : public SetupScreenTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal comes before anything is stored: the settings file is unchanged, there is no MAC
// file, and row 7 still reads "1||||0".
TEST_P(EditRefusals, SayWhatIsWrongAndStoreNothing) {
    const RefusalCase c = GetParam();
    open_as_new_workstation();
    pick(names(), "poste-07");
    pick(macs(), adapter_mac);
    const QByteArray before = db_file_bytes();
    type(c.edit, c.text);

    validate();

    EXPECT_EQ(fake.messages.messages, QStringList{c.message});
    // Nothing cut, nothing stored.
    EXPECT_EQ(edit(c.edit)->text(), c.text);
    EXPECT_EQ(db_file_bytes(), before);
    EXPECT_FALSE(QFile::exists(config_files::mac_file_name));
    EXPECT_EQ(computer_row(7), "1||||0");
    EXPECT_TRUE(on_setup_screen());
}

// Each text is one character over the limit its message states, for example 125 'n's against 124.
// The accented case fails on its letters, not its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditRefusals,
    ::testing::Values(
        RefusalCase{"database name", "Parametrage_edit_nom_table_bdd", QString(125, 'n'),
                    "Le nom de la base de données ne peut pas dépasser 124 caractères."},
        RefusalCase{"address", "Parametrage_edit_adresse_bdd", QString(125, 'h'),
                    "L'adresse de la base de données ne peut pas dépasser 124 caractères."},
        RefusalCase{"user", "Parametrage_edit_nom_bdd", QString(70, 'u'),
                    "Le nom d'utilisateur de la base de données ne peut pas dépasser 69 caractères."},
        RefusalCase{"password", "Parametrage_edit_mdp_bdd", QString(72, 'p'),
                    "Le mot de passe de la base de données ne peut pas dépasser 71 caractères."},
        RefusalCase{"accented password", "Parametrage_edit_mdp_bdd", "mot de passe à accent",
                    "Le mot de passe de la base de données ne peut contenir que des lettres non accentuées, "
                    "des chiffres, des espaces et des signes de ponctuation."}),
    CaseLabelName());

TEST_F(SetupScreenTest, ValiderCannotBeSentTwice) {
    open_as_new_workstation();
    // A password that cannot connect gives a known message to count.
    type("Parametrage_edit_mdp_bdd", "not-the-password");
    click("Bouton_valider_parametrage");
    // Checked before settling, while the first validation is still pending.
    EXPECT_FALSE(control("Bouton_valider_parametrage")->isEnabled());
    click("Bouton_valider_parametrage");
    settle();
    // The second click added no message. The button is enabled again once the answer has been
    // handled.
    EXPECT_EQ(fake.messages.messages, QStringList{"la nouvelle configuration de la bdd est mauvaise"});
    EXPECT_TRUE(control("Bouton_valider_parametrage")->isEnabled());
}

TEST_F(SetupScreenTest, AnAnswerThatComesBackAfterTheScreenWasLeftIsDropped) {
    add_computer(8, "poste-08", 0);
    open_as_new_workstation();
    // Either name is in espace 2: an answer applied would name it.
    QTest::keyClick(names(), Qt::Key_Down);
    // Start-up runs again before the espace answer for the chosen name is processed, so the label
    // must stay unset.
    part_of<StartUp>(*kiosk).start_up_sequence();
    settle();
    EXPECT_EQ(espace_text(), "Espace non défini");
    EXPECT_TRUE(on_setup_login());
}

TEST_F(SetupScreenTest, MacHelpSaysWhereToFindTheAddress) {
    open_as_new_workstation();
    // The help is given as a single message, with no other change on the screen.
    click("Parametrage_bouton_aide_adresse_mac");
    EXPECT_EQ(
        fake.messages.messages,
        QStringList{"Pour connaître l'adresse mac à renseigner, faites < Démarrer / Tous les programmes / "
                    "Accessoires / Invite de commande > à ce moment, taper < ipconfig/all > et relever "
                    "l'adresse physique liée à l'adresse ip indiquée."});
}

TEST_F(SetupScreenTest, InstallLaterClosesTheClient) {
    open_as_new_workstation();
    // "Installer plus tard" allows the window to close, and the window is then hidden.
    click("Bouton_retour_parametrage");
    EXPECT_TRUE(kiosk->window().close_allowed());
    EXPECT_FALSE(kiosk->window().isVisible());
}

TEST_F(SetupScreenTest, AThousandUnconfiguredComputersAreListedWithOneStatement) {
    unbind_workstation();
    QStringList values;
    // Ids 100 to 1099, all in room 3 and unconfigured, inserted with a single statement.
    for (int id = 100; id < 1100; ++id)
        values << QString("(%1, 'poste-%1', 3, 0)").arg(id);
    sql.exec(
        "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, configurer_kiolan_computer) VALUES " +
        values.join(", "));
    run_start_up();

    // The server's general log records statements only during the login, which is what fills the
    // name list.
    GeneralLog log;
    log.start();
    log_in("animateur", "staffpass");
    log.stop();

    ASSERT_TRUE(on_setup_screen());
    // One prompt, poste-07 and the thousand new rows: 1 + 1 + 1000 items.
    EXPECT_EQ(items(names()).size(), 1 + 1 + 1000);
    const QStringList statements = log.statements_on(sql.name());
    // Exactly one unconfigured-list statement was sent, with the expected text, so the names are
    // not fetched one at a time.
    EXPECT_EQ(statements.filter("configurer_kiolan_computer`!='1'").size(), 1);
    EXPECT_EQ(statements.filter(list_statement).size(), 1);
}

} // namespace
