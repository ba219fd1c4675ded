/*
 * Tests the main window Tlogiciel against a FakePlatform whose screen size, power settings and
 * message lists the tests set and then read back. The fixture builds and shows a new window for
 * each test, and it writes the requested screen size before construction. Helpers list the six
 * panels and eight timers, so a test can check which ones are up. Parameterised cases drive
 * set_window_mode through its four known modes and compare the resulting frame and close_allowed
 * flag. Other tests check that closing is refused outside mode 2, that Ctrl+Q is consumed, and
 * that errors from run_guarded or report_fatal_error reach the message lists.
 */
#include "client/database/ConversionError.h"
#include "client/shell/KiolanApplication.h"
#include "client/shell/Tlogiciel.h"
#include "tests/support/FakePlatform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // Where the window stands (its frame's corner) and how large it is.
    static QRect placement(const Tlogiciel &w) { return {w.pos(), w.size()}; }

    // The screen size is stored on the platform before the window exists, so the first centring
    // uses it. With the default 1280x1024 and the 900x400 window, the corner is ((1280-900)/2,
    // (1024-400)/2) = (190, 312).
    std::unique_ptr<Tlogiciel> make_window(QSize screen = {1280, 1024}) {
        fake.screen.size = screen;
        auto window = std::make_unique<Tlogiciel>(fake.platform());
        window->show();
        return window;
    }

    static QList<QFrame *> panels(Tlogiciel &w) {
        return {w.Identification, w.Renseignement, w.Compteur_temps,
                w.Inscription,    w.Parametrage,   w.Fenetre_patiente};
    }

    static QList<QTimer *> timers(Tlogiciel &w) {
        return {w.Timer1, w.Timer2, w.Timer3, w.Timer4,
                w.Timer5, w.Timer6, w.Timer7, w.Timer_premier_plan_application};
    }

    FakePlatform fake;
};

// The starting state has exactly one panel visible (Fenetre_patiente) and exactly one timer
// running (Timer7). Timer3 is already set to 5000 ms but is idle, and the progress bar runs from 0
// to 15.
TEST_F(MainWindowTest, StartsOnTheCentredWaitingScreenWithOnlyTheUpdateTimer) {
    auto w = make_window({1280, 1024});
    EXPECT_EQ(placement(*w), QRect(190, 312, 900, 400));
    for (QFrame *panel : panels(*w))
        EXPECT_EQ(panel->isVisible(), panel == w->Fenetre_patiente) << panel->objectName().toStdString();
    for (QTimer *timer : timers(*w))
        EXPECT_EQ(timer->isActive(), timer == w->Timer7) << timer->objectName().toStdString();
    EXPECT_EQ(w->Timer3->interval(), 5000);
    EXPECT_EQ(w->ProgressBar1->minimum(), 0);
    EXPECT_EQ(w->ProgressBar1->maximum(), 15);
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    EXPECT_EQ(w->windowTitle(), "Kiolan");
    EXPECT_EQ(w->Label1->text(), "Synchronisation avec la base de données");
    EXPECT_EQ(w->Label2->text(), "Veuillez patientez ...");
}

// Traced layout: Label1's top is 200 (half the 400 window height) minus half of the block height,
// which is 40 + both label heights + 100. Label2 sits 70 below Label1, the 700-wide bar starts 30
// below Label2 at x=100, and Label1 is centred on x=450, half of 900.
TEST_F(MainWindowTest, WaitingScreenIsLaidOutAroundTheMiddle) {
    auto w = make_window();
    const int total = 40 + w->Label1->height() + w->Label2->height() + 100;
    EXPECT_EQ(w->ProgressBar1->geometry(), QRect(100, w->Label2->y() + 30, 700, 40));
    EXPECT_EQ(w->Label1->y(), 200 - total / 2);
    EXPECT_EQ(w->Label2->y(), w->Label1->y() + 70);
    EXPECT_EQ(w->Label1->x(), 450 - w->Label1->width() / 2);
}

// One row per mode: the mode number given to set_window_mode, the screen to build on, the expected
// frame, and the expected close_allowed.
struct ModeCase {
    int mode;
    QSize screen;
    QRect geometry;
    int close_allowed;
};

class WindowModeTest : public MainWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WindowModeTest, PlacesAndSizesTheWindow) {
    const ModeCase c = GetParam();
    auto w = make_window(c.screen);
    // Seeding 7, a value no case expects, shows that set_window_mode itself writes 0 or 1 rather
    // than leaving the flag alone.
    w->state.close_allowed = 7;
    w->set_window_mode(c.mode);
    EXPECT_EQ(placement(*w), c.geometry);
    EXPECT_EQ(w->state.close_allowed, c.close_allowed);
    // Only mode 1 drops the window frame.
    EXPECT_EQ(bool(w->windowFlags() & Qt::FramelessWindowHint), c.mode == 1);
}

// Mode 1 fills the screen, and mode 3 sits at the top right (1280-319 = 961). Mode 4 centres
// 900x400 on 1920x1080 at ((1920-900)/2, (1080-400)/2) = (510, 340). Mode 2 is the only one that
// permits closing.
INSTANTIATE_TEST_SUITE_P(Modes, WindowModeTest,
                         ::testing::Values(ModeCase{1, {1280, 1024}, {0, 0, 1280, 1024}, 0},
                                           ModeCase{2, {1024, 768}, {37, 209, 950, 600}, 1},
                                           ModeCase{3, {1280, 1024}, {961, 0, 319, 200}, 0},
                                           ModeCase{4, {1920, 1080}, {510, 340, 900, 400}, 0}));

TEST_F(MainWindowTest, UnknownModeChangesNothing) {
    auto w = make_window();
    // Starting from mode 2 gives a placement that differs from the initial centring, so any change
    // made by an unknown mode would show.
    w->set_window_mode(2);
    const QRect before = placement(*w);
    // 0, 5 and -1 lie outside 1..4, so the frame stays the same and close_allowed keeps the 7
    // seeded before each call.
    for (int mode : {0, 5, -1}) {
        w->state.close_allowed = 7;
        w->set_window_mode(mode);
        EXPECT_EQ(placement(*w), before);
        EXPECT_EQ(w->state.close_allowed, 7);
    }
}

TEST_F(MainWindowTest, CloseIsRefusedExceptInStaffMode) {
    fake.power.low_power = false;
    // In each of modes 1, 3 and 4, close() returns false, the window stays visible, and power
    // saving is not switched back on.
    for (int mode : {1, 3, 4}) {
        auto w = make_window();
        w->set_window_mode(mode);
        EXPECT_FALSE(w->close()) << "mode " << mode;
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(fake.power.low_power);
    }
}

TEST_F(MainWindowTest, ClosingInStaffModeSwitchesPowerSavingBackOn) {
    auto w = make_window();
    // Both flags are cleared after the window is built, so reading true afterwards can only come
    // from the close.
    fake.power.low_power = fake.power.power_off = false;
    w->set_window_mode(2);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(fake.power.low_power);
    EXPECT_TRUE(fake.power.power_off);
}

TEST_F(MainWindowTest, CtrlQIsSwallowedOtherKeysPass) {
    auto w = make_window();
    // The Ctrl+Q event carries the text a control key press produces. The window accepts it, while
    // the plain q stays unaccepted and is left to pass on.
    QKeyEvent ctrl_q(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(QChar(17)));
    QKeyEvent plain_q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(w.get(), &ctrl_q);
    QApplication::sendEvent(w.get(), &plain_q);
    EXPECT_TRUE(ctrl_q.isAccepted());
    EXPECT_FALSE(plain_q.isAccepted());
}

TEST_F(MainWindowTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
    auto w = make_window();
    bool after = false;
    // run_guarded catches the thrown ConversionError and puts its text in the errors list. The
    // next guarded call still runs, and the window stays up.
    w->run_guarded([] { throw ConversionError("abc"); });
    w->run_guarded([&] { after = true; });
    ASSERT_EQ(fake.messages.errors.size(), 1);
    EXPECT_TRUE(fake.messages.errors[0].contains("abc"));
    EXPECT_TRUE(after);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, AnErrorEscapingEntryIsShownTwice) {
    // No window is needed: report_fatal_error puts the same text into both the messages and the
    // errors lists of the sink it is given.
    report_fatal_error(fake.messages, "boom");
    EXPECT_EQ(fake.messages.messages, QStringList{"boom"});
    EXPECT_EQ(fake.messages.errors, QStringList{"boom"});
}

} // namespace
