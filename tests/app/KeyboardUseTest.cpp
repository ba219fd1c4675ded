// The login, survey, registration and set-up screens from the keyboard alone
// and for a screen reader: Tab visits every control in the screen's order,
// each has a name to be read out, Enter and Escape do what they say, the
// focus shows, and every text stands out from its ground.
#include "client/app/Kiosk.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "client/registration/RegistrationScreen.h"
#include "client/sessions/SurveyScreen.h"
#include "client/setup/SetupScreen.h"
#include "client/update/UpdateCheck.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TextPrinting.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/app/KioskProbe.h"
#include "widgets/FocusRing.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Contrast = platform::LocalSettings::Contrast;

// Selects the screen that show_screen brings up and fills.
enum class Screen { login, survey, registration, setup };

// The control a focused widget belongs to: an editable list's inner edit is the list's.
QWidget *named_control(QWidget *w) {
    // Climbs past unnamed widgets and Qt's internal children (names starting "qt_"), so focus on
    // an inner part counts as its owning control; it returns null when no ancestor has a usable
    // name.
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith("qt_")))
        w = w->parentWidget();
    return w;
}

QString spoken_name(QWidget *w) {
    // Reads the name that assistive technology would announce; a widget with no accessible
    // interface yields an empty string, which the tab test treats as a failure.
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(w);
    return readable ? readable->text(QAccessible::Name) : QString();
}

class KeyboardFixture : public ::testing::Test {
protected:
    void start(Contrast contrast = Contrast::normal) {
        // The contrast is set in both the settings and the look, so the screens and the palette
        // agree.
        fake.platform().settings.display_contrast = contrast;
        fake.platform().look.contrast = contrast;
        fake.screen.size = {1366, 768};
        kiosk = std::make_unique<Kiosk>(fake.platform());
        // Stops the update check so it cannot act on the window while keys are being sent.
        part_of<UpdateCheck>(*kiosk).stop();
        kiosk->window().show();
        kiosk->window().activateWindow();
        // Key clicks only reach a window that is active, so every test depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&kiosk->window()));
    }

    // The screen as a person meets it, its window active; its first control.
    QWidget *show(Screen screen) {
        QWidget *first = show_screen(screen);
        // The mode's new window flags made a new native window: active again.
        QApplication::setActiveWindow(&kiosk->window());
        EXPECT_EQ(QApplication::activeWindow(), &kiosk->window());
        return first;
    }

    // Each case sets the window mode the screen needs, shows the screen, gives it sample data and
    // returns the control that the Tab round starts from.
    QWidget *show_screen(Screen screen) {
        KioskWindow &window = kiosk->window();
        switch (screen) {
        case Screen::login:
            window.set_window_mode(WindowMode::visitor_login);
            window.show_screen(&part_of<LoginScreen>(*kiosk));
            part_of<LoginScreen>(*kiosk).set_space_message("Fermeture à 18 h", true);
            part_of<LoginScreen>(*kiosk).hide_buttons();
            part_of<LoginScreen>(*kiosk).show_for_visitors(fake.screen.size, window.height(), true);
            return find("Identification_labeledit_identifiant");
        case Screen::survey:
            window.set_window_mode(WindowMode::visitor_login);
            window.show_screen(&part_of<SurveyScreen>(*kiosk));
            part_of<SurveyScreen>(*kiosk).show_survey();
            return find("CheckBox_Bureautique");
        case Screen::registration:
            window.set_window_mode(WindowMode::visitor_login);
            window.show_screen(&part_of<RegistrationScreen>(*kiosk));
            part_of<RegistrationScreen>(*kiosk).open({"Rennes", "Autres"}, {"Découverte"}, true);
            return find("Inscription_Nom");
        case Screen::setup:
            window.set_window_mode(WindowMode::staff);
            window.show_screen(&part_of<SetupScreen>(*kiosk));
            part_of<SetupScreen>(*kiosk).set_names({"Poste 1"});
            part_of<SetupScreen>(*kiosk).set_macs({"00-1A-2B-3C-4D-5E"});
            return find("Parametrage_radio_type_poste_usager");
        }
        // Only reached if a Screen value outside the four cases is passed.
        return nullptr;
    }

    QWidget *find(const char *name) const {
        QWidget *w = kiosk->window().findChild<QWidget *>(name);
        // Throwing puts the missing object name into the failure instead of dereferencing a null
        // pointer later.
        if (!w)
            throw std::runtime_error(std::string("no control ") + name);
        return w;
    }

    // The controls Tab reaches from first, once round.
    QStringList tab_round(QWidget *first) {
        // Tab focus reason is used so the widget behaves as if reached by Tab.
        first->setFocus(Qt::TabFocusReason);
        QStringList visited;
        // The 100-step cap ends the round even if focus is trapped in a cycle that never returns
        // to first.
        for (int step = 0; step < 100; ++step) {
            QWidget *focused = QApplication::focusWidget();
            // The round ends when focus leaves the window or comes back to the first control; step
            // 0 is excluded because focus starts there.
            if (!focused || (step > 0 && named_control(focused) == first))
                break;
            visited << named_control(focused)->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return visited;
    }

    WorkingFolder folder;
    FakePlatform fake;
    std::unique_ptr<Kiosk> kiosk;
};

struct TabCase {
    const char *label;
    Screen screen;
    QStringList order;
};

void PrintTo(const TabCase &c, std::ostream *os) {
    *os << c.label;
}

// A group of radio buttons is one stop of Tab (its checked button, else its
// first); the arrows move within it.
QStringList registration_order() {
    // A radio group appears once, as the button Tab lands on; for example
    // "Inscription_radio_homme" stands for its whole group.
    return {"Inscription_Nom",
            "Inscription_Prenom",
            "Inscription_radio_homme",
            "Inscription_ComboBox_jour",
            "Inscription_ComboBox_mois",
            "Inscription_annee",
            "Inscription_ComboBox_ville",
            "Inscription_richedit_adresse",
            "Inscription_tel",
            "Inscription_tel_port",
            "Inscription_mail",
            "Inscription_radio_eleve",
            "Inscription_radio_aucun",
            "Inscription_radio_aucunlieu",
            "Inscription_radio_debutant",
            "Liste_forfait",
            "Tableau_forfait",
            "Bouton_valider_inscription",
            "Bouton_retour_inscription"};
}

// Tab reaches the control, or the group of radio buttons it belongs to.
bool reached(const QWidget *w, const QStringList &visited) {
    // A radio button counts as reached when any radio button directly under the same parent was
    // visited, matching the one-stop-per-group rule.
    if (visited.contains(w->objectName()))
        return true;
    if (!qobject_cast<const QRadioButton *>(w))
        return false;
    for (const QRadioButton *other :
         w->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (visited.contains(other->objectName()))
            return true;
    return false;
}

class TabTest : public KeyboardFixture, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabTest, VisitsEveryControlInTheScreensOrderAndEachHasAName) {
    const TabCase c = GetParam();
    start();
    QWidget *first = show(c.screen);
    // The visited list must match the expected order exactly, so both a missing stop and an extra
    // one fail.
    const QStringList visited = tab_round(first);
    EXPECT_EQ(visited, c.order);
    for (const QString &name : visited)
        EXPECT_FALSE(spoken_name(find(name.toUtf8().constData())).isEmpty()) << name.toStdString();
    // Nothing a person can use is left out of the round.
    for (QWidget *w : kiosk->window().visible_screen()->findChildren<QWidget *>()) {
        // Only visible, enabled, Tab-focusable controls that are their own named control are
        // required; labels are left out even when they accept focus.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && named_control(w) == w &&
            !qobject_cast<QLabel *>(w)) {
            EXPECT_TRUE(reached(w, visited)) << w->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TabTest,
    ::testing::Values(TabCase{"visitor login",
                              Screen::login,
                              {"Identification_labeledit_identifiant",
                               "Identification_labeledit_mot_de_passe", "Identification_bouton_connexion",
                               "Identification_bouton_inscription", "Identification_memo_message_espace"}},
                      TabCase{"survey",
                              Screen::survey,
                              {"CheckBox_Bureautique", "CheckBox_Emploi", "CheckBox_Internet",
                               "CheckBox_Autres", "Bouton_valider", "Bouton_retour"}},
                      TabCase{"registration", Screen::registration, registration_order()},
                      TabCase{"set-up",
                              Screen::setup,
                              {"Parametrage_radio_type_poste_usager", "Parametrage_combobox_nom_poste",
                               "Parametrage_bouton_actualiser_nom_poste", "Parametrage_combobox_adresse_mac",
                               "Parametrage_bouton_aide_adresse_mac", "Parametrage_edit_nom_table_bdd",
                               "Parametrage_edit_adresse_bdd", "Parametrage_edit_nom_bdd",
                               "Parametrage_edit_mdp_bdd", "Bouton_retour_parametrage",
                               "Bouton_valider_parametrage"}}),
    CaseLabelName());

// A key pressed where the focus stands, and the signal it must give.
struct KeyCase {
    const char *label;
    Screen screen;
    const char *focused;
    Qt::Key key;
    const char *signal_owner;
    // The owner's object name is looked up with find, and the signal string is given to QSignalSpy
    // as written.
    const char *signal; // as SIGNAL() writes it
};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.label;
}

class KeyTest : public KeyboardFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, GivesWhatTheScreenPromises) {
    const KeyCase c = GetParam();
    start();
    show(c.screen);
    QSignalSpy spy(find(c.signal_owner), c.signal);
    QWidget *focused = find(c.focused);
    focused->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused, c.key);
    // Exactly one emission is required, so a key that fires the action twice also fails.
    EXPECT_EQ(spy.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(
        KeyCase{"Escape leaves the survey", Screen::survey, "CheckBox_Emploi", Qt::Key_Escape,
                "Renseignement", SIGNAL(returned())},
        KeyCase{"Enter presses Retour", Screen::survey, "Bouton_retour", Qt::Key_Return, "Renseignement",
                SIGNAL(returned())},
        KeyCase{"Space ticks a box", Screen::survey, "CheckBox_Emploi", Qt::Key_Space, "CheckBox_Emploi",
                SIGNAL(toggled(bool))},
        KeyCase{"Escape leaves the registration", Screen::registration, "Inscription_tel", Qt::Key_Escape,
                "Inscription", SIGNAL(return_requested())},
        KeyCase{"Enter presses Retour of the registration", Screen::registration, "Bouton_retour_inscription",
                Qt::Key_Enter, "Inscription", SIGNAL(return_requested())},
        KeyCase{"Enter in the password logs in", Screen::login, "Identification_labeledit_mot_de_passe",
                Qt::Key_Return, "Identification", SIGNAL(login_requested(QString, QString))},
        KeyCase{"Space asks the set-up's help", Screen::setup, "Parametrage_bouton_aide_adresse_mac",
                Qt::Key_Space, "Parametrage", SIGNAL(mac_help_requested())}),
    CaseLabelName());

// Within a group of choices the arrows move the focus, and Space picks.
TEST_F(KeyboardFixture, ArrowsMoveAmongTheChoicesOfAGroupAndSpacePicks) {
    start();
    const std::pair<Screen, std::pair<const char *, const char *>> groups[] = {
        {Screen::registration, {"Inscription_radio_homme", "Inscription_radio_femme"}},
        {Screen::setup, {"Parametrage_radio_type_poste_usager", "Parametrage_radio_type_poste_animateur"}},
    };
    // The registration and set-up groups are checked in turn on the same kiosk, each shown fresh.
    for (const auto &[screen, choices] : groups) {
        show(screen);
        find(choices.first)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Right must move focus to the next button in the group instead of leaving the group as
        // Tab would.
        ASSERT_EQ(QApplication::focusWidget(), find(choices.second));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(qobject_cast<QRadioButton *>(find(choices.second))->isChecked()) << choices.second;
        // Picking the second button must uncheck the first, so the group keeps a single choice.
        EXPECT_FALSE(qobject_cast<QRadioButton *>(find(choices.first))->isChecked()) << choices.first;
    }
}

TEST_F(KeyboardFixture, TheFocusIsFramedWhereverItGoes) {
    start();
    QWidget *first = show(Screen::registration);
    first->setFocus(Qt::TabFocusReason);
    const auto *ring = kiosk->window().findChild<widgets::FocusRing *>();
    ASSERT_NE(ring, nullptr);
    // Thirty Tab presses go past the end of the registration round, so the wrap back to the start
    // is covered too.
    for (int step = 0; step < 30; ++step) {
        QWidget *focused = named_control(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(ring->isVisible()) << focused->objectName().toStdString();
        // The ring's target is the focused widget itself, while the geometry check below uses its
        // named control.
        EXPECT_EQ(ring->target(), QApplication::focusWidget());
        // The frame surrounds what shows of the control, which Tab scrolls into view.
        const QRect control(focused->mapTo(&kiosk->window(), QPoint(0, 0)), focused->size());
        EXPECT_TRUE(ring->geometry().contains(control))
            << focused->objectName().toStdString() << " ring " << ring->geometry().x() << ","
            << ring->geometry().y() << " " << ring->width() << "x" << ring->height() << " control "
            << control.x() << "," << control.y() << " " << control.width() << "x" << control.height();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor &c) {
    const auto channel = [](double v) {
        // Converts an sRGB channel in the 0 to 1 range to linear light.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 for equal colours up to 21 for black on white: (1 + 0.05) / (0 +
    // 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text is drawn on: its own field, or the ground of the nearest container that fills one.
QColor ground_of(const QWidget *w) {
    // Fields and tables draw text on their Base colour and push buttons on Button; other widgets
    // use the nearest ancestor that fills its own background, and fall back to Window if none
    // does.
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTableWidget *>(w))
        return w->palette().color(QPalette::Base);
    if (qobject_cast<const QPushButton *>(w))
        return w->palette().color(QPalette::Button);
    for (const QWidget *up = w; up; up = up->parentWidget())
        if (up->autoFillBackground())
            return up->palette().color(up->backgroundRole());
    return w->palette().color(QPalette::Window);
}

QColor text_of(const QWidget *w) {
    // Mirrors ground_of, so each text colour is paired with the ground it is actually drawn on.
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTableWidget *>(w))
        return w->palette().color(QPalette::Text);
    if (qobject_cast<const QPushButton *>(w))
        return w->palette().color(QPalette::ButtonText);
    return w->palette().color(w->foregroundRole());
}

// Large text (24 pixels, or 19 in bold) needs 3:1, the rest 4.5:1.
double needed_contrast(const QWidget *w) {
    // QFontInfo gives the pixel size of the font as resolved, not as requested.
    const QFontInfo font(w->font());
    // For example, 20 pixels in bold needs 3.0, while 20 pixels in regular weight needs 4.5.
    return font.pixelSize() >= 24 || (font.bold() && font.pixelSize() >= 19) ? 3.0 : 4.5;
}

struct ContrastCase {
    const char *label;
    Screen screen;
    Contrast contrast;
};

void PrintTo(const ContrastCase &c, std::ostream *os) {
    *os << c.label;
}

class ContrastTest : public KeyboardFixture, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(ContrastTest, EveryTextStandsOutFromItsGround) {
    const ContrastCase c = GetParam();
    start(c.contrast);
    show(c.screen);
    int texts = 0;
    for (const QWidget *w : kiosk->window().visible_screen()->findChildren<QWidget *>()) {
        // Labels, buttons, line edits, combo boxes and plain text edits count as carrying text.
        const bool text = qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
                          qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
                          qobject_cast<const QPlainTextEdit *>(w);
        // Inner parts are skipped so each control is measured once, through its named widget.
        if (!text || !w->isVisible() || named_control(const_cast<QWidget *>(w)) != w)
            continue;
        ++texts;
        EXPECT_GE(contrast(text_of(w), ground_of(w)), needed_contrast(w))
            << w->objectName().toStdString() << " " << text_of(w).name().toStdString() << " on "
            << ground_of(w).name().toStdString();
    }
    // Requiring more than four texts stops a screen that fails to show from passing with nothing
    // checked.
    EXPECT_GT(texts, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ContrastTest,
    ::testing::Values(
        ContrastCase{"login", Screen::login, Contrast::normal},
        ContrastCase{"survey", Screen::survey, Contrast::normal},
        ContrastCase{"registration", Screen::registration, Contrast::normal},
        ContrastCase{"set-up", Screen::setup, Contrast::normal},
        ContrastCase{"login black on white", Screen::login, Contrast::black_on_white},
        ContrastCase{"registration black on white", Screen::registration, Contrast::black_on_white},
        ContrastCase{"login white on black", Screen::login, Contrast::white_on_black},
        ContrastCase{"survey white on black", Screen::survey, Contrast::white_on_black},
        ContrastCase{"registration white on black", Screen::registration, Contrast::white_on_black}),
    CaseLabelName());

// High contrast makes the text of the full-screen screens larger, and the
// screens' grounds the contrast's own.
TEST_F(KeyboardFixture, HighContrastTextIsLargerOnTheContrastsGround) {
    start();
    show(Screen::login);
    const int normal = QFontInfo(find("Identification_labeledit_identifiant")->font()).pixelSize();
    // The kiosk is rebuilt because the contrast is taken in when start creates it.
    kiosk.reset();
    start(Contrast::white_on_black);
    show(Screen::login);
    EXPECT_GT(QFontInfo(find("Identification_labeledit_identifiant")->font()).pixelSize(), normal);
    // In white on black the login screen's own palette switches to a black ground with white text.
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).palette().color(QPalette::WindowText), QColor(Qt::white));
}

} // namespace
