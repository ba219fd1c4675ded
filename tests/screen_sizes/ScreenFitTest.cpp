// On a real X server of each common size (CTest runs this program once per
// size, under_xvfb.sh): the full-screen screens grow with the screen, and none
// of their controls lies partly off the screen, under another, or cut.
#include "client/app/Kiosk.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "client/plans/PlanCatalogue.h"
#include "client/registration/RegistrationScreen.h"
#include "client/sessions/SurveyScreen.h"
#include "client/update/UpdateCheck.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/app/KioskProbe.h"
#include "updater/UpdateWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Set as the espace name on the login screen. It is long enough that its label must still keep
// within the screen.
const QString long_name =
    QString::fromUtf8("Médiathèque intercommunale Émile-Zola et Espace public numérique "
                      "du quartier des Trois-Rivières");

// A label counts only when it shows text or a picture, so empty labels are not checked. Any other
// widget counts only when it is one of the listed kinds.
bool is_control(const QWidget *w) {
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTableWidget *>(w) ||
           qobject_cast<const QProgressBar *>(w) || qobject_cast<const QScrollArea *>(w);
}

// The controls a person sees on a screen.
QList<QWidget *> visible_controls(const QWidget *screen) {
    // Widgets whose parent is a line edit or a combo box, such as an editable combo box's own line
    // edit, are parts of that control and are not counted.
    QList<QWidget *> controls;
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (w->isVisible() && is_control(w) && !qobject_cast<QLineEdit *>(w->parentWidget()) &&
            !qobject_cast<QComboBox *>(w->parentWidget()))
            controls << w;
    return controls;
}

// The widget's rectangle in the coordinates of screen, which must be an ancestor of w for mapTo.
QRect place_in(const QWidget *w, const QWidget *screen) {
    return {w->mapTo(screen, QPoint(0, 0)), w->size()};
}

// The object name, or the class name when there is none. Used only in failure messages.
std::string name_of(const QWidget *w) {
    return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName())
        .toStdString();
}

// The text of a caption wider than its control would be cut.
bool text_fits(const QWidget *w) {
    // Wrapping labels are not measured; other labels must fit their text in the contents width
    // plus one pixel. Buttons must fit it in their width less 4 pixels. Check boxes and radio
    // buttons must be as wide as their size hint, and every other kind passes.
    const QFontMetrics metrics = w->fontMetrics();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->wordWrap() || label->text().isEmpty() ||
               metrics.horizontalAdvance(label->text()) <= label->contentsRect().width() + 1;
    if (const auto *button = qobject_cast<const QPushButton *>(w))
        return metrics.horizontalAdvance(button->text()) <= button->width() - 4;
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return w->sizeHint().width() <= w->width();
    return true;
}

// Every control within its room (the screen, or the scrolled area that holds
// it), showing its whole text, and over no other control but its own parts.
void expect_fits(const QWidget *screen) {
    const QList<QWidget *> controls = visible_controls(screen);
    ASSERT_FALSE(controls.isEmpty());
    for (const QWidget *w : controls) {
        // The loop keeps overwriting room up to screen, so room ends as the widget of the
        // outermost scroll area holding w. That widget may be taller than the screen, and it is
        // the bound a scrolled control is held to.
        const QWidget *room = screen;
        for (const QWidget *up = w->parentWidget(); up && up != screen; up = up->parentWidget())
            if (const auto *area = qobject_cast<const QScrollArea *>(up))
                room = area->widget();
        // place_in needs room to be an ancestor of w, which both screen and a scroll area's widget
        // are for everything below them.
        EXPECT_TRUE(room->rect().contains(place_in(w, room)))
            << name_of(w) << " lies partly outside " << name_of(room);
        EXPECT_TRUE(text_fits(w)) << name_of(w) << " cuts its text";
    }
    // Each pair is checked once. A pair where one holds the other, such as a group box and its
    // buttons, may overlap. Both rectangles are in screen coordinates, so scrolled controls
    // compare where they are now shown.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *a = controls[i], *b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            EXPECT_FALSE(place_in(a, screen).intersects(place_in(b, screen)))
                << name_of(a) << " and " << name_of(b) << " overlap";
        }
}

// The usual look, and high contrast with its larger text.
class ScreenFitTest : public ::testing::TestWithParam<platform::LocalSettings::Contrast> {
protected:
    void SetUp() override {
        // Outside under_xvfb.sh the variable is empty and the test is skipped.
        const QByteArray size = qgetenv("KIOLAN_TEST_SCREEN");
        if (size.isEmpty())
            GTEST_SKIP() << "runs under under_xvfb.sh, which gives the screen's size";
        screen = QGuiApplication::primaryScreen()->size();
        // The primary screen must have exactly the size given, written as WIDTHxHEIGHT, for
        // example 1366x768.
        ASSERT_EQ(QString("%1x%2").arg(screen.width()).arg(screen.height()), QString(size));
        // The fake platform reports the same size as the real X server.
        fake.screen.size = screen;
        fake.platform().settings.display_scale = 0; // auto, as on a workstation
        fake.platform().look.contrast = GetParam();
        kiosk = std::make_unique<Kiosk>(fake.platform());
        part_of<UpdateCheck>(*kiosk).stop();
        window().show();
        window().set_window_mode(WindowMode::visitor_login);
        // Sizes are only measured once the window is exposed on the server.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    KioskWindow &window() { return kiosk->window(); }

    // A screen once it fills the window.
    void show(QWidget *screen_widget) {
        window().show_screen(screen_widget);
        // Retries while events are processed, until the screen widget has the full screen size or
        // the timeout passes.
        QTRY_COMPARE(screen_widget->size(), screen);
    }

    void show_login() {
        LoginScreen &login = part_of<LoginScreen>(*kiosk);
        login.set_espace_name(long_name);
        login.set_workstation_name("Multimédia 01 — salle de consultation");
        // The sentence is repeated twelve times, so the message runs far longer than one line.
        login.set_space_message(
            QString("Fermeture exceptionnelle à 17 h le samedi 24 décembre. ").repeated(12), true);
        show(&login);
        // Called only once the login screen fills the window, with the screen's size and the
        // window's height.
        login.show_for_visitors(screen, window().height(), true);
        login.show_power_buttons();
    }

    QSize screen;
    WorkingFolder folder;
    FakePlatform fake;
    std::unique_ptr<Kiosk> kiosk;
};

TEST_P(ScreenFitTest, TheVisitorLoginFitsWithTheLoginBoxReadableFromAfar) {
    show_login();
    expect_fits(&part_of<LoginScreen>(*kiosk));
    const auto *box = part_of<LoginScreen>(*kiosk).findChild<QGroupBox *>("group_box_Identification");
    for (const QWidget *w : visible_controls(box))
        EXPECT_GE(QFontInfo(w->font()).pixelSize() * 60, screen.height()) << name_of(w);
    // The box grows with the screen's height.
    EXPECT_GE(box->height(), 297 * screen.height() / 768 - 1);
}

TEST_P(ScreenFitTest, TheSurveyWithBothGroupsOpenFits) {
    SurveyScreen &survey = part_of<SurveyScreen>(*kiosk);
    show(&survey);
    survey.show_survey();
    for (const char *name : {"CheckBox_Emploi", "CheckBox_Internet"})
        QTest::mouseClick(survey.findChild<QCheckBox *>(name), Qt::LeftButton, {}, QPoint(6, 6));
    // CheckBox12 being visible is taken as the sign that the groups opened.
    ASSERT_TRUE(survey.findChild<QCheckBox *>("CheckBox12")->isVisible());
    expect_fits(&survey);
}

TEST_P(ScreenFitTest, TheRegistrationFormWithEverySectionFits) {
    RegistrationScreen &form = part_of<RegistrationScreen>(*kiosk);
    form.open({"Rennes", "Autres"}, {"Forfait découverte dix heures"}, true);
    show(&form);
    auto *cities = form.findChild<QComboBox *>("Inscription_ComboBox_ville");
    cities->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. It
    // is emitted here so the form reacts to "Autres", index 1, as if picked by hand.
    emit cities->activated(1);
    form.show_plan("Forfait découverte dix heures",
                   PlanDetails{4, "Temps", "Adhérent de la médiathèque", "10 h", 2, 15});
    ASSERT_TRUE(form.other_city_fields_shown());
    expect_fits(&form);
}

TEST_P(ScreenFitTest, RelevosWindowFitsWithALongReason) {
    UpdateWindow relevo;
    // Scaled for the same screen with the look's text factor, so the high-contrast case gets its
    // larger text here too.
    relevo.prepare_update_screen(
        screen, widgets::ScreenScale::for_screen(screen, 0, fake.platform().look.text_factor()));
    relevo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&relevo));
    relevo.show_step(4, "Téléchargement de la mise à jour");
    // Repeated four times, so the reason runs far wider than the window and must wrap to fit.
    relevo.show_reason(
        QString("the update archive's signature does not match the key of kiolan.ini; ").repeated(4));
    expect_fits(&relevo);
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenFitTest,
                         ::testing::Values(platform::LocalSettings::Contrast::normal,
                                           platform::LocalSettings::Contrast::white_on_black),
                         [](const auto &info) {
                             // Names each instance by its look, for example
                             // Looks/ScreenFitTest.TheSurveyWithBothGroupsOpenFits/usual.
                             return info.param == platform::LocalSettings::Contrast::normal ? "usual"
                                                                                            : "high_contrast";
                         });

} // namespace
