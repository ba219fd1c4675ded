/*
 * Checks the survey screen's widgets through their object names: each box's caption and column,
 * the title and the two buttons with their signals, the Tab order, and where boxes stand after
 * clicks. Clicking "Emploi" or "Internet" opens or closes the group of numbered boxes under it,
 * and an open group pushes the boxes after it down. show_survey resets the screen.
 * take_ticked_purposes reads the ticked captions in survey order and unticks them. Every test gets
 * its own SurveyScreen from the fixture.
 */
#include "client/sessions/SurveyScreen.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/NamedChild.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One row per checkbox: label names the parameterized case, name is its object name, caption its
// expected text and left its expected x, 108 for the four main boxes and 132 for boxes inside a
// group.
struct Box {
    const char *label;
    const char *name;
    const char *caption;
    int left;
};

// Google Test prints a parameter through a matching PrintTo, so a failing case shows the box's
// object name instead of raw bytes.
void PrintTo(const Box &b, std::ostream *os) {
    *os << b.name;
}

// The survey's boxes in the order their purposes are recorded.
const Box boxes[] = {
    {"Bureautique", "CheckBox_Bureautique", "Bureautique", 108},
    {"Emploi", "CheckBox_Emploi", "Emploi", 108},
    {"box 1", "CheckBox1", "Consultation/actualisation du dossier de demandeur d'emploi", 132},
    {"box 2", "CheckBox2", "Recherche d'information", 132},
    {"box 3", "CheckBox3", "CV, Lettre de motivation", 132},
    {"box 4", "CheckBox4", "Recherches et consultations d'offres, candidature", 132},
    {"box 5", "CheckBox5", "Démarches de création ou reprise d'entreprise", 132},
    {"box 6", "CheckBox6", "Suivi de candidatures", 132},
    {"box 7", "CheckBox7", "Démarches professionnelles (déclarations sociale...)", 132},
    {"Internet", "CheckBox_Internet", "Internet", 108},
    {"box 8", "CheckBox8", "Vie quotidienne, loisirs, sport, vacances", 132},
    {"box 9", "CheckBox9", "Enseignement, formation, métier", 132},
    {"box 10", "CheckBox10", "E-administration", 132},
    {"box 11", "CheckBox11", "E-commerce", 132},
    {"box 12", "CheckBox12", "Services numériques scolaires", 132},
    {"Autres", "CheckBox_Autres", "Autres", 108},
};

// The four boxes that stay visible whatever is ticked; the layout and reset tests check them in
// this order.
const char *const main_boxes[] = {"CheckBox_Bureautique", "CheckBox_Emploi", "CheckBox_Internet",
                                  "CheckBox_Autres"};

class SurveyTest : public ::testing::Test {
protected:
    template <typename Control> Control *find(const char *name) { return named_child<Control>(survey, name); }
    QCheckBox *box(const char *name) { return find<QCheckBox>(name); }
    // Builds "CheckBoxN" from n. The QByteArray made by toUtf8 lives until the end of the full
    // expression, so the pointer stays valid for the whole box() call.
    QCheckBox *numbered(int n) { return box(QString("CheckBox%1").arg(n).toUtf8().constData()); }

    SurveyScreen survey;
};

class SurveyBoxTest : public SurveyTest, public ::testing::WithParamInterface<Box> {};

// Runs once for each row of boxes, so all sixteen captions and columns are checked.
TEST_P(SurveyBoxTest, HasItsCaptionInItsColumn) {
    const Box b = GetParam();
    QCheckBox *control = box(b.name);
    EXPECT_EQ(control->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(control->x(), b.left);
}

INSTANTIATE_TEST_SUITE_P(Boxes, SurveyBoxTest, ::testing::ValuesIn(boxes), CaseLabelName());

TEST_F(SurveyTest, TitleAndButtonsCarryTheirTextsAndButtonsSayWhatWasClicked) {
    EXPECT_EQ(survey.objectName(), "Renseignement");
    EXPECT_EQ(find<QLabel>("Label_Renseignement")->text(), "Renseignement :");
    auto *validate = find<QPushButton>("Bouton_valider");
    auto *back = find<QPushButton>("Bouton_retour");
    EXPECT_EQ(validate->text(), "Valider");
    EXPECT_EQ(back->text(), "Retour");
    // Both below the lowest place of "Autres".
    EXPECT_GT(validate->y(), 620 + box("CheckBox_Autres")->height());
    EXPECT_GT(back->y(), 620 + box("CheckBox_Autres")->height());

    // The spies are attached before any click, so their counts hold exactly what each click
    // emitted: each button emits only its own signal.
    QSignalSpy validated(&survey, &SurveyScreen::validated);
    QSignalSpy returned(&survey, &SurveyScreen::returned);
    validate->click();
    EXPECT_EQ(validated.count(), 1);
    EXPECT_EQ(returned.count(), 0);
    back->click();
    EXPECT_EQ(validated.count(), 1);
    EXPECT_EQ(returned.count(), 1);
}

TEST_F(SurveyTest, TabGoesThroughTheBoxesInTheirOrderThenValiderAndRetour) {
    std::vector<QString> expected;
    for (const Box &b : boxes)
        expected.push_back(b.name);
    expected.push_back("Bouton_valider");
    expected.push_back("Bouton_retour");

    QWidget *first = box("CheckBox_Bureautique");
    std::vector<QString> chain{first->objectName()};
    // Walks the focus chain round from the first box until it comes back to it. Only widgets that
    // take Tab focus are kept, so labels, which take no focus by default, drop out.
    for (QWidget *w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.push_back(w->objectName());
    }
    EXPECT_EQ(chain, expected);
}

// The survey after the given clicks: which groups show, and where "Internet",
// "Autres" and the Internet group stand.
struct LayoutCase {
    const char *label;
    std::vector<const char *> clicks;
    bool employment_group_shown;
    bool internet_group_shown;
    int internet_top;
    int others_top;
    int internet_group_top;
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.label;
}

class SurveyLayoutTest : public SurveyTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SurveyLayoutTest, OpenGroupsPushDownWhatFollowsThem) {
    const LayoutCase c = GetParam();
    // Shown first so that each case starts from the reset layout before its clicks.
    survey.show_survey();
    for (const char *name : c.clicks)
        box(name)->click();

    EXPECT_EQ(box("CheckBox_Bureautique")->pos(), QPoint(108, 140));
    EXPECT_EQ(box("CheckBox_Emploi")->pos(), QPoint(108, 172));
    EXPECT_EQ(box("CheckBox_Internet")->pos(), QPoint(108, c.internet_top));
    EXPECT_EQ(box("CheckBox_Autres")->pos(), QPoint(108, c.others_top));
    for (const char *name : main_boxes)
        EXPECT_FALSE(box(name)->isHidden()) << name;
    // The employment group always stands at 204 + 32k, from 204 down to 396; only whether it is
    // hidden changes from case to case.
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(numbered(1 + k)->pos(), QPoint(132, 204 + 32 * k)) << "CheckBox" << 1 + k;
        EXPECT_EQ(numbered(1 + k)->isHidden(), !c.employment_group_shown) << "CheckBox" << 1 + k;
    }
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(numbered(8 + k)->pos(), QPoint(132, c.internet_group_top + 32 * k)) << "CheckBox" << 8 + k;
        EXPECT_EQ(numbered(8 + k)->isHidden(), !c.internet_group_shown) << "CheckBox" << 8 + k;
    }
}

// Worked numbers: with Emploi open its seven boxes end at 396, so Internet moves to 428 and Autres
// to 460. Internet alone puts its group at 236 to 364 and Autres at 396. With both open the
// Internet group runs from 460 to 588 and Autres ends at 620.
INSTANTIATE_TEST_SUITE_P(
    States, SurveyLayoutTest,
    ::testing::Values(
        LayoutCase{"nothing ticked", {}, false, false, 204, 236, 460},
        LayoutCase{"Emploi", {"CheckBox_Emploi"}, true, false, 428, 460, 460},
        LayoutCase{
            "Emploi and Internet", {"CheckBox_Emploi", "CheckBox_Internet"}, true, true, 428, 620, 460},
        LayoutCase{"Internet", {"CheckBox_Internet"}, false, true, 204, 396, 236},
        LayoutCase{"Emploi closed again under an open Internet",
                   {"CheckBox_Emploi", "CheckBox_Internet", "CheckBox_Emploi"},
                   false,
                   true,
                   204,
                   396,
                   236},
        LayoutCase{"Internet closed again",
                   {"CheckBox_Internet", "CheckBox_Internet"},
                   false,
                   false,
                   204,
                   236,
                   460}),
    CaseLabelName());

// Opens both groups and ticks every box, so show_survey has to untick all sixteen, hide all twelve
// numbered boxes and put the main boxes back at 140, 172, 204 and 236.
TEST_F(SurveyTest, ShowingTheSurveyAgainUnticksEverythingAndClosesTheGroups) {
    box("CheckBox_Emploi")->click();
    box("CheckBox_Internet")->click();
    for (const Box &b : boxes)
        box(b.name)->setChecked(true);

    survey.show_survey();

    EXPECT_EQ(find<QLabel>("Label_Renseignement")->pos(), QPoint(68, 108));
    const int main_tops[] = {140, 172, 204, 236};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(box(main_boxes[k])->pos(), QPoint(108, main_tops[k])) << main_boxes[k];
        EXPECT_FALSE(box(main_boxes[k])->isHidden()) << main_boxes[k];
    }
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(numbered(n)->isHidden()) << "CheckBox" << n;
    for (const Box &b : boxes)
        EXPECT_FALSE(box(b.name)->isChecked()) << b.name;
}

// The captions come back, not the object names, in the order of boxes. The second call is empty
// because the first one unticked everything.
TEST_F(SurveyTest, TakesEveryTickedBoxInTheSurveyOrderAndUnticksIt) {
    QStringList expected;
    for (const Box &b : boxes) {
        box(b.name)->setChecked(true);
        expected << QString::fromUtf8(b.caption);
    }
    EXPECT_EQ(survey.take_ticked_purposes(), expected);
    for (const Box &b : boxes)
        EXPECT_FALSE(box(b.name)->isChecked()) << b.name;
    EXPECT_TRUE(survey.take_ticked_purposes().isEmpty());
}

// Closing Emploi again hides box 3 but leaves it ticked, and it still comes out ahead of "Autres"
// because of where it stands in the survey.
TEST_F(SurveyTest, ABoxOfAClosedGroupStaysTickedAndIsTaken) {
    box("CheckBox_Emploi")->click();
    numbered(3)->click();
    box("CheckBox_Autres")->click();
    box("CheckBox_Emploi")->click();
    ASSERT_TRUE(numbered(3)->isHidden());
    ASSERT_TRUE(numbered(3)->isChecked());

    EXPECT_EQ(survey.take_ticked_purposes(), QStringList({"CV, Lettre de motivation", "Autres"}));
    EXPECT_FALSE(numbered(3)->isChecked());
}

} // namespace
