/*
 * Checks the CounterStrip widget: its controls' names, fonts and colours, and a log-out that needs
 * a "Oui" answer before it is signalled. It also checks how seconds are written, and where start()
 * and show_seconds() place the name, counter and button for a given window width. Further tests
 * show that a second start() clears the previous session's counter and notice, that a long name is
 * cut with an ellipsis and shown as plain text, and that the end notice fits below the button
 * inside the 319 by 200 window. The fixture finds each child by its object name.
 */
#include "client/sessions/CounterStrip.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/NamedChild.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The counter strip's window in mode 3.
constexpr int strip_width = 319;
// Used to check that the end notice's bottom stays inside the window.
constexpr int strip_height = 200;

class CounterStripTest : public ::testing::Test {
protected:
    template <typename Control = QLabel> Control *find(const char *name) {
        return named_child<Control>(strip, name);
    }
    QLabel *counter() { return find("Compteur_Temps_parcouru"); }
    QLabel *user_name() { return find("Label_nom_user"); }
    QPushButton *log_out() { return find<QPushButton>("Compteur_Bouton_deconnexion"); }
    QLabel *notice() { return find("Compteur_avertissement"); }

    // Left = window width / 2 - width / 2, at the given top, sized to what it shows.
    static void expect_centred(const QWidget *w, int window_width, int top) {
        // Integer halving: with a width of 319 and a control 100 wide, the left edge is 159 - 50 =
        // 109. The control's name is printed on failure.
        EXPECT_EQ(w->pos(), QPoint(window_width / 2 - w->width() / 2, top)) << w->objectName().toStdString();
    }

    CounterStrip strip;
};

TEST_F(CounterStripTest, ControlsHaveTheirLookAndTheButtonAsksToLogOut) {
    EXPECT_EQ(strip.objectName(), "Compteur_temps");
    EXPECT_EQ(counter()->text(), "0 s");
    EXPECT_EQ(counter()->font().pixelSize(), 40);
    EXPECT_EQ(counter()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(user_name()->font().pixelSize(), 16);
    EXPECT_EQ(log_out()->text(), "Déconnexion");
    EXPECT_TRUE(notice()->isHidden());
    EXPECT_EQ(strip.end_notice(), QString());

    QSignalSpy log_out_requested(&strip, &CounterStrip::log_out_requested);
    // An answer counts only while the strip is up.
    strip.show();
    // Clicking only asks the question; the signal count stays 0 until the answer is given.
    log_out()->click();
    // The session ends early only once the question is answered "Oui".
    EXPECT_EQ(log_out_requested.count(), 0);
    ASSERT_NE(strip.question(), nullptr);
    // The yes button is found by its object name inside the question.
    strip.question()->findChild<QAbstractButton *>("Compteur_question_oui")->click();
    EXPECT_EQ(log_out_requested.count(), 1);
}

struct CounterCase {
    const char *label;
    std::uint32_t seconds;
    const char *text;
};

void PrintTo(const CounterCase &c, std::ostream *os) {
    *os << c.label;
}

class CounterTextTest : public CounterStripTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterTextTest, WritesSecondsMinutesAndHours) {
    // Minutes appear from 60 seconds and hours from 3600, with lower units shown even when 0, and
    // hours are not wrapped at 24. For the largest value, 4294967295 = 1193046 × 3600 + 1695, and
    // 1695 = 28 × 60 + 15.
    EXPECT_EQ(CounterStrip::counter_text(GetParam().seconds), GetParam().text);
}

TEST_P(CounterTextTest, ShowsTheTextCentredWhereTheCounterStands) {
    strip.start("Durand", "Marie", strip_width);
    strip.show_seconds(GetParam().seconds, strip_width);
    EXPECT_EQ(strip.shown_text(), GetParam().text);
    // The counter is resized to its size hint, so its centring depends on the text shown.
    EXPECT_EQ(counter()->size(), counter()->sizeHint());
    expect_centred(counter(), strip_width, 35);
}

INSTANTIATE_TEST_SUITE_P(Values, CounterTextTest,
                         ::testing::Values(CounterCase{"0", 0, "0 s"}, CounterCase{"59", 59, "59 s"},
                                           CounterCase{"60", 60, "1 min 0 s"},
                                           CounterCase{"61", 61, "1 min 1 s"},
                                           CounterCase{"3599", 3599, "59 min 59 s"},
                                           CounterCase{"3600", 3600, "1 h 0 min 0 s"},
                                           CounterCase{"3661", 3661, "1 h 1 min 1 s"},
                                           CounterCase{"86399", 86399, "23 h 59 min 59 s"},
                                           CounterCase{"86400", 86400, "24 h 0 min 0 s"},
                                           CounterCase{"largest", 4294967295u, "1193046 h 28 min 15 s"}),
                         CaseLabelName());

class CounterStartTest : public CounterStripTest, public ::testing::WithParamInterface<int> {};

TEST_P(CounterStartTest, CentresNameCounterAndButtonAndClearsTheLastSession) {
    const int width = GetParam();
    // A first session is left with a counter, and a notice, to show that the second start resets
    // them.
    strip.start("Martin", "Paul", width);
    strip.show_seconds(3725, width);
    strip.show_end_notice(5);

    strip.start("Durand", "Marie", width);

    EXPECT_EQ(user_name()->text(), "Durand Marie");
    EXPECT_EQ(user_name()->size(), user_name()->sizeHint());
    // Row tops: 16 for the name, 35 for the counter, 102 for the button.
    expect_centred(user_name(), width, 16);
    EXPECT_EQ(strip.shown_text(), "0 s");
    EXPECT_EQ(counter()->size(), counter()->sizeHint());
    expect_centred(counter(), width, 35);
    expect_centred(log_out(), width, 102);
    EXPECT_TRUE(notice()->isHidden());
    EXPECT_EQ(strip.end_notice(), QString());
}

// An odd width, an even one and a narrower one exercise the integer halving.
INSTANTIATE_TEST_SUITE_P(Widths, CounterStartTest, ::testing::Values(strip_width, 320, 250));

struct NameCase {
    const char *label;
    const char *nom_user;
    const char *prenom_user;
    bool cut;
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.label;
}

class CounterNameTest : public CounterStripTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CounterNameTest, ShowsTheNameAsPlainTextCutToTheWindow) {
    const NameCase c = GetParam();
    // The expected name is the family name, then a space, then the first name.
    const QString name = QString::fromUtf8(c.nom_user) + ' ' + QString::fromUtf8(c.prenom_user);
    strip.start(QString::fromUtf8(c.nom_user), QString::fromUtf8(c.prenom_user), strip_width);

    // Plain text makes markup in a name show literally, as the "markup" case relies on.
    EXPECT_EQ(user_name()->textFormat(), Qt::PlainText);
    expect_centred(user_name(), strip_width, 16);
    EXPECT_GE(user_name()->x(), 0);
    // Even a cut name stays inside the window, from x 0 to below the window width.
    EXPECT_LT(user_name()->width(), strip_width);
    if (c.cut) {
        const QString shown = user_name()->text();
        ASSERT_TRUE(shown.endsWith(QString::fromUtf8("…"))) << shown.toStdString();
        // The cut text, without its ellipsis, is a prefix of the full name and shorter than it.
        EXPECT_TRUE(name.startsWith(shown.chopped(1)));
        EXPECT_LT(shown.size(), name.size());
    } else {
        EXPECT_EQ(user_name()->text(), name);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, CounterNameTest,
                         ::testing::Values(NameCase{"accents", "Lefèvre", "Hélène", false},
                                           NameCase{"markup", "<b>Durand</b>", "<i>Marie</i>", false},
                                           NameCase{"long", "Wolfeschlegelsteinhausenbergerdorff-Montmorency",
                                                    "Marie-Christine Anne-Sophie", true}),
                         CaseLabelName());

struct NoticeCase {
    const char *label;
    int minutes_left;
    const char *text;
};

void PrintTo(const NoticeCase &c, std::ostream *os) {
    *os << c.label;
}

class CounterNoticeTest : public CounterStripTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(CounterNoticeTest, TellsTheMinutesLeftBelowTheButtonWithinTheWindow) {
    const NoticeCase c = GetParam();
    strip.start("Durand", "Marie", strip_width);
    strip.show_end_notice(c.minutes_left);

    // "minute" is singular for 0 and 1 and plural from 2. Non-breaking spaces keep the number with
    // its unit and the colon with the word before it.
    EXPECT_EQ(strip.end_notice(), QString::fromUtf8(c.text));
    EXPECT_FALSE(notice()->isHidden());
    const QRect place = notice()->geometry();
    // The notice starts below the button's bottom edge.
    EXPECT_GT(place.top(), log_out()->geometry().bottom());
    EXPECT_GE(place.left(), 0);
    EXPECT_LE(place.right(), strip_width - 1);
    // The notice lies within the window: its right edge is at most 318 and its bottom at most 199.
    EXPECT_LE(place.bottom(), strip_height - 1);
    EXPECT_TRUE(notice()->wordWrap());
    // With word wrap on, the height the text needs at this width must fit the label's height, so
    // no wrapped line is cut off.
    EXPECT_LE(notice()->heightForWidth(place.width()), place.height());
}

INSTANTIATE_TEST_SUITE_P(
    Minutes, CounterNoticeTest,
    ::testing::Values(
        NoticeCase{"five", 5, "Fin de la session dans 5\u00a0minutes\u00a0: enregistrez votre travail."},
        NoticeCase{"two", 2, "Fin de la session dans 2\u00a0minutes\u00a0: enregistrez votre travail."},
        NoticeCase{"one", 1, "Fin de la session dans 1\u00a0minute\u00a0: enregistrez votre travail."},
        NoticeCase{"none", 0, "Fin de la session dans 0\u00a0minute\u00a0: enregistrez votre travail."}),
    CaseLabelName());

} // namespace
