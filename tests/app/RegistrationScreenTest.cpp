// The registration form on the real window: what opening it lists and shows,
// the other-city fields, a plan's details, "Retour", and the waiting.
#include "client/frame/KioskWindow.h"
#include "client/registration/Registration.h"
#include "client/startup/StartUp.h"
#include "tests/app/RegistrationFixture.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/SelectRevoked.h"
#include "tests/support/app/KioskProbe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>

namespace {

class RegistrationScreenTest : public RegistrationFixture {
protected:
    // Collects the text of every entry of the named combo box in list order. A box with no entries
    // gives an empty list, which is what the Retour test expects once the form has been left.
    QStringList items(const char *list) const {
        QStringList texts;
        auto *box = control<QComboBox>(list);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // Searches every radio button under the form, whatever its group, so one empty result proves
    // that no group has a choice.
    QStringList checked_radios() const {
        QStringList names;
        for (const QRadioButton *radio : screen().findChildren<QRadioButton *>())
            if (radio->isChecked())
                names << radio->objectName();
        return names;
    }

    // Reads one row of Tableau_forfait cell by cell. A column without an item gives an empty
    // string rather than a null dereference. Row 0 holds the headers and row 1 the chosen plan.
    QStringList grid_row(int row) const {
        auto *grid = control<QTableWidget>("Tableau_forfait");
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
        return cells;
    }

    // Nothing selected in the three lists nor checked in any group, every field empty.
    void expect_empty_form() const {
        // An index of -1 means that no entry is selected, even though every list is filled.
        for (const char *list : {"Inscription_ComboBox_jour", "Inscription_ComboBox_mois",
                                 "Inscription_ComboBox_ville", "Liste_forfait"})
            EXPECT_EQ(control<QComboBox>(list)->currentIndex(), -1) << list;
        // The plan list must also show no text, not merely have no current index.
        EXPECT_EQ(control<QComboBox>("Liste_forfait")->currentText(), "");
        EXPECT_EQ(checked_radios(), QStringList{});
        // Covers every line edit on the form, including the other-city fields while they are
        // hidden. The object name is printed with any failure.
        for (const QLineEdit *edit : screen().findChildren<QLineEdit *>())
            EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
        // The address is a QPlainTextEdit, so the QLineEdit search above misses it and it is
        // checked on its own.
        EXPECT_EQ(control<QPlainTextEdit>("Inscription_richedit_adresse")->toPlainText(), "");
    }

    // The city list exactly as the form shows it, in order. Tests compare whole lists against
    // this, so a reordered or doubled entry fails them.
    const QStringList cities{"Rennes", "Bruz", "Autres", QString::fromUtf8("Cesson-Sévigné")};
};

TEST_F(RegistrationScreenTest, OpensWithEveryCityAndOfferedPlanAndNothingChosen) {
    // Of the four plans, only 4 and 2 should be listed, in the order they were added. Plan 9
    // carries status 0, as in the "no plan in force" case, and plan 6 differs by its fourth
    // argument.
    add_offered_plan(4, QString::fromUtf8("Pass Découverte"), 15);
    add_offered_plan(9, "Pas encore", 5, 1, 0);
    add_offered_plan(6, "Ateliers seuls", 20, 2);
    add_offered_plan(2, "Accès libre", 0);
    // Typed before opening to prove that opening the form empties both login fields.
    login_field()->setText("quelqu'un");
    password_field()->setText("secret");

    open_form();

    EXPECT_EQ(visible_screen(), "Inscription");
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");
    EXPECT_EQ(items("Inscription_ComboBox_ville"), cities);
    EXPECT_EQ(items("Liste_forfait"), (QStringList{QString::fromUtf8("Pass Découverte"), "Accès libre"}));
    // Index 7 is the eighth month, so the month list starts with January at index 0.
    EXPECT_EQ(items("Inscription_ComboBox_jour").size(), 31);
    EXPECT_EQ(items("Inscription_ComboBox_mois").at(7), QString::fromUtf8("Août"));
    expect_empty_form();
    EXPECT_TRUE(part_of<Registration>(*kiosk).plans_offered());
    EXPECT_TRUE(screen().plan_section_shown());
    // The height with the plan section shown. The PlanSection cases give 850 without it, so the
    // section adds 180.
    EXPECT_EQ(screen().scroll_height(), 1030);
    EXPECT_EQ(grid_row(0),
              (QStringList{"Numéro du forfait", "Type du forfait", "Nom du forfait", "Critère d'adhésion",
                           "Temps d'affectation", "Nombre d'ateliers", "Prix"}));
    // Before any plan is chosen, the price label already reads zero rather than staying blank.
    EXPECT_EQ(control<QLabel>("Label_prix_forfait")->text(), "0 €");
    EXPECT_FALSE(screen().other_city_fields_shown());
}

// The plan section shows only when the espace has plans activated and offers one.
struct PlanSectionCase {
    const char *label;
    bool activated;
    int status; // of the one plan linked to the espace
    bool shown;
    int scroll_height;
};

// Lets googletest print a failing parameter by its label instead of its raw bytes.
void PrintTo(const PlanSectionCase &c, std::ostream *os) {
    *os << c.label;
}

class PlanSectionTest : public RegistrationScreenTest,
                        public ::testing::WithParamInterface<PlanSectionCase> {};

TEST_P(PlanSectionTest, ShowsOrHidesThePlanSection) {
    // Only "plans activated" together with status 1 shows the section. Either condition failing
    // alone hides it.
    const PlanSectionCase c = GetParam();
    add_offered_plan(4, "Forfait", 15, 1, c.status);
    activate_plans(c.activated);

    open_form();

    EXPECT_EQ(part_of<Registration>(*kiosk).plans_offered(), c.shown);
    EXPECT_EQ(screen().plan_section_shown(), c.shown);
    for (const char *name :
         {"Label_choix_forfait", "Tableau_forfait", "Label_prix_total", "Label_prix_forfait"})
        EXPECT_EQ(!control(name)->isHidden(), c.shown) << name;
    EXPECT_EQ(screen().scroll_height(), c.scroll_height);
    // The scroll area's content widget must really be resized to 996 by the expected height, not
    // just report that height.
    EXPECT_EQ(control<QScrollArea>("ScrollBox1")->widget()->size(), QSize(996, c.scroll_height));
}

INSTANTIATE_TEST_SUITE_P(Espaces, PlanSectionTest,
                         ::testing::Values(PlanSectionCase{"plans offered", true, 1, true, 1030},
                                           PlanSectionCase{"plans not activated", false, 1, false, 850},
                                           PlanSectionCase{"no plan in force", true, 0, false, 850}),
                         CaseLabelName());

// The plans cannot be read while the rest answers: the form, which must know
// whether a plan is to be chosen, does not open without them, and the database
// message says why (an espace with plans is not taken for one without).
struct FailedPlansCase {
    const char *label;
    const char *table;
};

void PrintTo(const FailedPlansCase &c, std::ostream *os) {
    *os << c.label;
}

class FailedPlansTest : public RegistrationScreenTest,
                        public ::testing::WithParamInterface<FailedPlansCase> {};

// SelectRevoked makes the named table unreadable while the rest of the database still answers.
TEST_P(FailedPlansTest, KeepTheLoginScreenWithTheDatabaseMessage) {
    add_offered_plan(4, "Forfait", 15);
    // Each case names the table read by one of the plan statements the form needs before it opens.
    SelectRevoked fault(sql, GetParam().table);

    open_form();
    EXPECT_EQ(visible_screen(), "Identification");
    EXPECT_EQ(fake.messages.messages, QStringList{"Il n'y a pas de connexion à la base de données"});

    // With access restored, the same opening succeeds, so the earlier failure left nothing behind
    // that blocks a retry.
    fault.give_back();
    open_form();
    EXPECT_EQ(visible_screen(), "Inscription");
    EXPECT_TRUE(part_of<Registration>(*kiosk).plans_offered());
}

INSTANTIATE_TEST_SUITE_P(Statements, FailedPlansTest,
                         ::testing::Values(FailedPlansCase{"plan statuses", "tab_forfait"},
                                           FailedPlansCase{"plans activated", "tab_config"},
                                           FailedPlansCase{"plans offered", "rel_forfait_espace"}),
                         CaseLabelName());

TEST_F(RegistrationScreenTest, OpensAgainWithEachCityAndPlanOnceAndAnEmptyForm) {
    add_offered_plan(4, "Forfait", 15);
    open_form();
    // The Person defaults fill the form. The plan is named so that the plan check is satisfied
    // too.
    Person person;
    person.plan = "Forfait";
    fill(person);
    press("Bouton_retour_inscription");

    EXPECT_EQ(visible_screen(), "Identification");
    // Both lists are emptied on return and refilled on each opening. The exact comparisons at the
    // next opening therefore catch doubled entries.
    EXPECT_EQ(items("Inscription_ComboBox_ville"), QStringList{});
    EXPECT_EQ(items("Liste_forfait"), QStringList{});
    EXPECT_EQ(registrations(), 0);

    open_form();
    EXPECT_EQ(items("Inscription_ComboBox_ville"), cities);
    EXPECT_EQ(items("Liste_forfait"), QStringList{"Forfait"});
    expect_empty_form();
    // The grid keeps the last plan chosen until another is.
    EXPECT_EQ(grid_row(1).at(2), "Forfait");
}

TEST_F(RegistrationScreenTest, AFormLeftWithoutReturnOpensEmptyWithItsListsOnce) {
    open_form();
    fill(Person());
    // A start-up takes the workstation back to its login screen.
    run_start_up();
    // If the start-up did not bring back the login screen, the reopening checks below would mean
    // nothing, so the test stops here.
    ASSERT_EQ(visible_screen(), "Identification");

    open_form();
    // The city list appears once after a start-up as well, not once per opening.
    EXPECT_EQ(items("Inscription_ComboBox_ville"), cities);
    expect_empty_form();
}

TEST_F(RegistrationScreenTest, ReturnGoesBackToAnEmptyLoginScreen) {
    open_form();
    type("Inscription_Nom", "DUPONT");
    press("Bouton_retour_inscription");

    EXPECT_EQ(visible_screen(), "Identification");
    EXPECT_EQ(login_field()->text(), "");
    // Focus must land on the login field so that the next person can type at once.
    EXPECT_EQ(kiosk->window().focusWidget(), login_field());
    EXPECT_TRUE(fake.messages.messages.isEmpty());
}

TEST_F(RegistrationScreenTest, ForcesCapitalsWhereTheFormSaysSo) {
    open_form();
    // The same lower-case, accented text goes into four fields. The name, first name and other
    // city are capitalised, accents included (é becomes É), while the country keeps the text as
    // typed.
    for (const char *name :
         {"Inscription_Nom", "Inscription_Prenom", "Inscription_ville", "Inscription_pays"})
        type(name, QString::fromUtf8("élodie d'arc"));
    EXPECT_EQ(control<QLineEdit>("Inscription_Nom")->text(), QString::fromUtf8("ÉLODIE D'ARC"));
    EXPECT_EQ(control<QLineEdit>("Inscription_Prenom")->text(), QString::fromUtf8("ÉLODIE D'ARC"));
    EXPECT_EQ(control<QLineEdit>("Inscription_ville")->text(), QString::fromUtf8("ÉLODIE D'ARC"));
    EXPECT_EQ(control<QLineEdit>("Inscription_pays")->text(), QString::fromUtf8("élodie d'arc"));
    // Extra characters are dropped: "198012" keeps its first four, "1980", and "3500012" keeps its
    // first five, "35000".
    type("Inscription_annee", "198012");
    type("Inscription_Code_postal", "3500012");
    EXPECT_EQ(control<QLineEdit>("Inscription_annee")->text(), "1980");
    EXPECT_EQ(control<QLineEdit>("Inscription_Code_postal")->text(), "35000");
}

// "Autres", whatever the case of its letters, opens the three other-city fields.
struct OtherCityCase {
    const char *label;
    const char *city;
    bool shown;
};

void PrintTo(const OtherCityCase &c, std::ostream *os) {
    *os << c.label;
}

class OtherCityTest : public RegistrationScreenTest, public ::testing::WithParamInterface<OtherCityCase> {};

TEST_P(OtherCityTest, ShowsTheOtherCityFieldsForAutresOnly) {
    const OtherCityCase c = GetParam();
    // Spellings of Autres added before opening so they appear in the list. The match is on the
    // whole name regardless of case, so "Autresville" does not count.
    sql.exec(
        "INSERT INTO tab_city (id_city, nom_city) VALUES (5, 'AUTRES'), (6, 'autres'), (7, 'Autresville')");
    open_form();

    choose("Inscription_ComboBox_ville", c.city);

    EXPECT_EQ(screen().other_city_fields_shown(), c.shown);
    for (const char *name : {"Inscription_Code_postal", "Inscription_ville", "Inscription_pays"})
        EXPECT_EQ(!control(name)->isHidden(), c.shown) << name;
}

INSTANTIATE_TEST_SUITE_P(Cities, OtherCityTest,
                         ::testing::Values(OtherCityCase{"Autres", "Autres", true},
                                           OtherCityCase{"in capitals", "AUTRES", true},
                                           OtherCityCase{"in small letters", "autres", true},
                                           OtherCityCase{"a listed city", "Rennes", false},
                                           OtherCityCase{"a longer name", "Autresville", false}),
                         CaseLabelName());

TEST_F(RegistrationScreenTest, AnotherCityHidesTheOtherCityFieldsWithoutEmptyingThem) {
    open_form();
    choose("Inscription_ComboBox_ville", "Autres");
    type("Inscription_ville", "PLOUHA");
    // Choosing a listed city hides the typed other city without clearing it, and choosing Autres
    // again shows the same text.
    choose("Inscription_ComboBox_ville", "Bruz");

    EXPECT_FALSE(screen().other_city_fields_shown());
    EXPECT_EQ(control<QLineEdit>("Inscription_ville")->text(), "PLOUHA");
    choose("Inscription_ComboBox_ville", "Autres");
    EXPECT_TRUE(screen().other_city_fields_shown());
}

TEST_F(RegistrationScreenTest, AChosenPlanFillsTheGridAndTheRedPrice) {
    add_offered_plan(4, QString::fromUtf8("Pass Découverte"), 15);
    add_offered_plan(5, "Gratuit", 0);
    open_form();

    choose("Liste_forfait", QString::fromUtf8("Pass Découverte"));

    // The cells follow the header order of row 0. The price cell is the amount followed by " €".
    EXPECT_EQ(grid_row(1), (QStringList{"4", "Forfait d'affectation", "Pass Découverte", "Tout public",
                                        "2 heures/jour", "0", "15 €"}));
    auto *price = control<QLabel>("Label_prix_forfait");
    EXPECT_EQ(price->text(), "15 €");
    EXPECT_EQ(price->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(price->font().pixelSize(), 35);

    // A second choice replaces row 1 rather than adding a row, and a free plan shows "0 €".
    choose("Liste_forfait", "Gratuit");
    EXPECT_EQ(grid_row(1).at(0), "5");
    EXPECT_EQ(price->text(), "0 €");
}

TEST_F(RegistrationScreenTest, ValiderWaitsForItsAnswerAndCannotBeSentTwice) {
    open_form();
    fill(Person());
    auto *validate = control<QPushButton>("Bouton_valider_inscription");

    // The first click disables both Valider and Retour until the answer is handled.
    QTest::mouseClick(validate, Qt::LeftButton);
    EXPECT_FALSE(validate->isEnabled());
    EXPECT_FALSE(control<QPushButton>("Bouton_retour_inscription")->isEnabled());
    EXPECT_TRUE(part_of<Registration>(*kiosk).pending());
    // A click on the disabled button and a direct call to validate() while one is pending still
    // end, after settle, in a single registration and a single message.
    QTest::mouseClick(validate, Qt::LeftButton);
    part_of<Registration>(*kiosk).validate();
    settle();

    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(fake.messages.messages.size(), 1);
    EXPECT_TRUE(validate->isEnabled());
}

TEST_F(RegistrationScreenTest, TheRegistrationButtonWaitsForTheFormsLists) {
    auto *button = login_control<QPushButton>("Identification_bouton_inscription");
    // The button stays disabled from the click until the form's lists have arrived and been
    // handled by settle.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled());
    settle();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(visible_screen(), "Inscription");
}

TEST_F(RegistrationScreenTest, ListsArrivingAfterTheLoginScreenHasGoneAreDropped) {
    QTest::mouseClick(login_control<QPushButton>("Identification_bouton_inscription"), Qt::LeftButton);
    // A start-up between the click and the answers: lists that arrive afterwards must not open the
    // form over the login screen.
    part_of<StartUp>(*kiosk).start_up_sequence();
    settle();
    EXPECT_EQ(visible_screen(), "Identification");
}

TEST_F(RegistrationScreenTest, TabGoesThroughTheFormInItsOrder) {
    QStringList order;
    QWidget *first = control("Inscription_Nom");
    // Walks the focus chain from the name field. It keeps named, tab-reachable widgets inside the
    // form and skips Qt's internal "qt_" children. The 60 entries cap the walk, and it stops when
    // the chain wraps back to the start.
    for (QWidget *w = first; order.size() < 60; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith("qt_") && screen().isAncestorOf(w))
            order << w->objectName();
        if (w->nextInFocusChain() == first)
            break;
    }
    QStringList expected{
        "Inscription_Nom",         "Inscription_Prenom",         "Inscription_radio_homme",
        "Inscription_radio_femme", "Inscription_ComboBox_jour",  "Inscription_ComboBox_mois",
        "Inscription_annee",       "Inscription_ComboBox_ville", "Inscription_Code_postal",
        "Inscription_ville",       "Inscription_pays",           "Inscription_richedit_adresse",
        "Inscription_tel",         "Inscription_tel_port",       "Inscription_mail"};
    // The civility radios are already listed, so every other radio follows, in the order
    // findChildren returns them.
    for (const QRadioButton *radio : screen().findChildren<QRadioButton *>())
        if (radio->parentWidget()->objectName() != "Inscription_Panel_Civilite")
            expected << radio->objectName();
    expected << "Liste_forfait"
             << "Tableau_forfait"
             << "Bouton_valider_inscription"
             << "Bouton_retour_inscription";
    // Only the prefix is compared, so widgets reached after the return button are ignored.
    EXPECT_EQ(order.mid(0, expected.size()), expected);
}

} // namespace
