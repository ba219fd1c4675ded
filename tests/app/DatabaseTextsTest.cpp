/*
 * Checks that names read from the database reach the login screen intact. One parameterised test
 * stores a 100-character computer name with non-ASCII letters for a visitor and a staff
 * workstation, then checks the window title, the kiosk's identity and the login label. That label
 * either shows the name whole with no tooltip, or cuts it with an ellipsis and carries it whole in
 * an escaped tooltip. A second parameterised test stores names that look like HTML and checks that
 * the label keeps plain-text format and shows them character for character.
 */
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "client/startup/StartUp.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QLabel>
#include <QTextDocumentFragment>

namespace {

// The longest name the computer table holds, with letters outside ASCII.
QString longest_computer_name() {
    // Each pass appends the digit of the current length modulo 10, so a base of 47 characters
    // would gain 7, 8, 9, 0, 1 and so on; the tail makes any cut point visible in the shown text.
    QString name = "Poste de consultation de la salle multimédia n°";
    // Each pass adds exactly one character, so the loop ends at exactly 100, which the test
    // asserts before using the name.
    while (name.size() < 100)
        name += QString::number(name.size() % 10);
    return name;
}

struct NameCase {
    const char *label;
    // Passed as the first argument of bind_workstation; the two cases use 1 for the visitor
    // workstation and 2 for the staff one.
    int usage;
    // The window title expected once start-up has finished for this kind of workstation.
    const char *title;
};

// Gives gtest the case label to print in place of the raw struct bytes.
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.label;
}

class LongComputerNameTest : public KioskFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LongComputerNameTest, IdentifiesItsWorkstationAndIsShownWhole) {
    const NameCase c = GetParam();
    const QString name = longest_computer_name();
    ASSERT_EQ(name.size(), 100);
    add_settings(1);
    bind_workstation(c.usage, 1, adapter_mac, name);
    // Reading the row back first shows that the column stored all 100 characters, so any later
    // failure is about display, not storage.
    ASSERT_EQ(sql.value("SELECT nom_computer FROM tab_computer WHERE id_computer = 7").toString(), name);

    run_start_up();

    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(kiosk->window().windowTitle(), c.title);
    EXPECT_EQ(state_of(*kiosk).identity().nom_poste, name);
    EXPECT_EQ(state_of(*kiosk).identity().nom_espace, "Espace Jean Jaurès");
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).workstation_name(), name);
    EXPECT_TRUE(fake.messages.errors.isEmpty());
    // Cut where it would run off the window, the whole name then in the tooltip.
    const auto *label = login_control<QLabel>("Identification_label_nom_poste");
    // Both outcomes pass, because whether the name fits depends on the font and window width at
    // run time.
    if (label->text() == name) {
        EXPECT_EQ(label->toolTip(), "");
    } else {
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        // chopped(1) drops the ellipsis, so what remains must be a leading part of the name and
        // not some other text.
        EXPECT_TRUE(name.startsWith(label->text().chopped(1)));
        // Tooltips read markup: the name goes in escaped, and reads back whole.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText(), name);
    }
    // Whether the text is cut or whole, the label must lie horizontally inside the window.
    EXPECT_GE(label->x(), 0);
    EXPECT_LE(label->geometry().right(), kiosk->window().width());
}

INSTANTIATE_TEST_SUITE_P(Logins, LongComputerNameTest,
                         ::testing::Values(NameCase{"visitor workstation", 1, "Kiolan"},
                                           NameCase{"staff workstation", 2, "Kiolan - Animateur"}),
                         CaseLabelName());

// A name of the database that looks like markup shows as it is written.
struct PlainTextCase {
    const char *label;
    const char *control;
    const char *espace;
    const char *computer;
    const char *shown;
};

void PrintTo(const PlainTextCase &c, std::ostream *os) {
    *os << c.label;
}

class DatabaseTextLabelTest : public KioskFixture, public ::testing::WithParamInterface<PlainTextCase> {};

TEST_P(DatabaseTextLabelTest, ShowsMarkupLiterally) {
    const PlainTextCase c = GetParam();
    // The text is placed directly into the SQL string, so the cases use no single quotes.
    sql.exec(QString("UPDATE tab_config SET nom_espace = '%1' WHERE id_espace = 2").arg(c.espace));
    bind_workstation(1, 1, adapter_mac, c.computer);

    run_start_up();

    ASSERT_EQ(visible_screens(), QStringList{"Identification"});
    const auto *label = login_control<QLabel>(c.control);
    // Plain-text format is what stops Qt from reading a tag or an entity as markup; the next check
    // shows the raw characters survive.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DatabaseTextLabelTest,
    ::testing::Values(PlainTextCase{"espace in bold", "Identification_label_nom_espace", "<b>Espace</b>",
                                    "poste-07", "<b>Espace</b>"},
                      PlainTextCase{"computer with a link", "Identification_label_nom_poste", "Espace",
                                    "<a href=\"x\">poste</a>", "<a href=\"x\">poste</a>"},
                      PlainTextCase{"espace with an entity", "Identification_label_nom_espace", "Caf&eacute;",
                                    "poste-07", "Caf&eacute;"}),
    CaseLabelName());

} // namespace
