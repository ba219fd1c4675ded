/*
 * Checks the kiosk's main window on its own and inside the whole client, with a fake platform
 * supplying the screen size, the power settings and the message sink. make_window builds a bare
 * window for a given screen, and make_kiosk builds the full client, whose window starts in waiting
 * mode; each sets the fake screen size before building, so the placement follows it. The tests
 * cover the placement each window mode gets, the close policy and its reset on every mode change,
 * how close requests touch the power settings, key filtering and error reporting. The last test
 * checks that a message box closed while the window sits in the tray does not end the event loop.
 */
#include "client/frame/KioskWindow.h"
#include "client/app/KiolanApplication.h"
#include "client/app/Kiosk.h"
#include "client/database/ConversionError.h"
#include "client/frame/WaitingScreen.h"
#include "client/update/UpdateCheck.h"
#include "client/workstation/TrayIcon.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/app/KioskProbe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // Where the window stands (its frame's corner) and how large it is.
    static QRect placement(const QWidget &w) { return {w.pos(), w.size()}; }

    // The frame alone.
    std::unique_ptr<KioskWindow> make_window(QSize screen = {1280, 1024}) {
        fake.screen.size = screen;
        auto window = std::make_unique<KioskWindow>(fake.screen, fake.power, fake.messages);
        // Shown so that the close() and isVisible() checks have a visible window to act on.
        window->show();
        return window;
    }

    // The whole client as the program starts it.
    std::unique_ptr<Kiosk> make_kiosk(QSize screen = {1280, 1024}) {
        fake.screen.size = screen;
        auto kiosk = std::make_unique<Kiosk>(fake.platform());
        kiosk->window().show();
        return kiosk;
    }

    FakePlatform fake;
    WorkingFolder folder; // no database configuration: nothing here needs one
};

TEST_F(MainWindowTest, StartsOnTheCentredWaitingScreenWithOnlyTheUpdateTimer) {
    auto kiosk = make_kiosk({1280, 1024});
    KioskWindow &w = kiosk->window();
    // Waiting mode is 900 x 400 and centred: (1280 - 900) / 2 = 190 and (1024 - 400) / 2 = 312.
    EXPECT_EQ(placement(w), QRect(190, 312, 900, 400));
    EXPECT_EQ(w.visible_screen(), &part_of<WaitingScreen>(*kiosk));
    EXPECT_EQ(w.window_mode(), WindowMode::waiting);

    // Every QTimer under the client object, by object name, with its interval in milliseconds; the
    // map comparison below also fails on an extra or a missing timer.
    const QMap<QString, int> intervals{{"Timer1", 1000},
                                       {"Timer2", 30000},
                                       {"Timer3", 5000},
                                       {"Timer4", 10000},
                                       {"Timer5", 1000},
                                       {"Timer6", 7000},
                                       {"Timer7", 1000},
                                       {"Timer_premier_plan_application", 1000},
                                       {"visitor_cleanup_retry", 1000}};
    QMap<QString, int> found;
    for (const QTimer *timer : kiosk->findChildren<QTimer *>()) {
        found[timer->objectName()] = timer->interval();
        // Only Timer7 runs at start-up; any other timer found active, or Timer7 found stopped,
        // fails with the timer's name in the message.
        EXPECT_EQ(timer->isActive(), timer->objectName() == "Timer7") << timer->objectName().toStdString();
    }
    EXPECT_EQ(found, intervals);

    const auto *bar = part_of<WaitingScreen>(*kiosk).findChild<QProgressBar *>("ProgressBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    // The bar starts empty on a range of 0 to 15.
    EXPECT_EQ(bar->maximum(), 15);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(w.windowTitle(), "Kiolan");
    const auto *title = part_of<WaitingScreen>(*kiosk).findChild<QLabel *>("Label1");
    const auto *please_wait = part_of<WaitingScreen>(*kiosk).findChild<QLabel *>("Label2");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(please_wait, nullptr);
    EXPECT_EQ(title->text(), "Synchronisation avec la base de données");
    EXPECT_EQ(please_wait->text(), "Veuillez patienter ...");
}

TEST_F(MainWindowTest, WaitingScreenIsLaidOutAroundTheMiddle) {
    auto kiosk = make_kiosk();
    const WaitingScreen &screen = part_of<WaitingScreen>(*kiosk);
    const auto *title = screen.findChild<QLabel *>("Label1");
    const auto *please_wait = screen.findChild<QLabel *>("Label2");
    const auto *bar = screen.findChild<QProgressBar *>("ProgressBar1");
    ASSERT_TRUE(title && please_wait && bar);
    // Height of the stacked block: the bar's 40, both labels and 100 more; the title's top sits
    // half of it above y 200, the middle of the 400-high screen.
    const int total = 40 + title->height() + please_wait->height() + 100;
    // The bar spans x 100 to 800 across the 900-wide screen and sits 30 below the top of the
    // message label.
    EXPECT_EQ(bar->geometry(), QRect(100, please_wait->y() + 30, 700, 40));
    EXPECT_EQ(title->y(), 200 - total / 2);
    EXPECT_EQ(please_wait->y(), title->y() + 70);
    // The title is centred on x 450, half of the 900 width.
    EXPECT_EQ(title->x(), 450 - title->width() / 2);
}

// One mode, the screen it is tried on, the frame geometry expected and whether close is then
// allowed.
struct ModeCase {
    const char *label;
    WindowMode mode;
    QSize screen;
    QRect geometry;
    bool close_allowed;
};

// Lets gtest print a failing case by its label instead of its raw bytes.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.label;
}

class WindowModeTest : public MainWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WindowModeTest, PlacesAndSizesTheWindowAndSetsTheClosePolicy) {
    const ModeCase c = GetParam();
    // Each mode is set once on a window that refused close and once on one that allowed it, so the
    // expected policy can only come from the mode itself.
    for (const bool allowed_before : {false, true}) {
        auto w = make_window(c.screen);
        if (allowed_before)
            w->allow_close();
        QSignalSpy set(w.get(), &KioskWindow::window_mode_set);
        w->set_window_mode(c.mode);
        EXPECT_EQ(placement(*w), c.geometry);
        EXPECT_EQ(w->close_allowed(), c.close_allowed) << "allowed before: " << allowed_before;
        // The locked login and the counter strip: no frame to move them by.
        EXPECT_EQ(bool(w->windowFlags() & Qt::FramelessWindowHint),
                  c.mode == WindowMode::visitor_login || c.mode == WindowMode::counter_strip);
        EXPECT_EQ(w->window_mode(), c.mode);
        // Exactly one window_mode_set per change, carrying the new mode.
        ASSERT_EQ(set.size(), 1);
        EXPECT_EQ(set[0][0].value<WindowMode>(), c.mode);
    }
}

// Staff is 950 x 600, centred across at (1024 - 950) / 2 = 37 but at y 209. The counter strip is
// 319 x 200 in the top-right corner (1280 - 319 = 961), and waiting is centred on 1920 x 1080 at
// 510, 340. Cases are named by their label.
INSTANTIATE_TEST_SUITE_P(
    Modes, WindowModeTest,
    ::testing::Values(
        ModeCase{"visitor_login", WindowMode::visitor_login, {1280, 1024}, {0, 0, 1280, 1024}, false},
        ModeCase{"staff", WindowMode::staff, {1024, 768}, {37, 209, 950, 600}, true},
        ModeCase{"counter_strip", WindowMode::counter_strip, {1280, 1024}, {961, 0, 319, 200}, false},
        ModeCase{"waiting", WindowMode::waiting, {1920, 1080}, {510, 340, 900, 400}, false}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.label); });

TEST_F(MainWindowTest, UnknownModeChangesNothing) {
    for (const WindowMode start : {WindowMode::staff, WindowMode::visitor_login}) {
        auto w = make_window();
        w->set_window_mode(start);
        const QRect before = placement(*w);
        const Qt::WindowFlags flags = w->windowFlags();
        QSignalSpy set(w.get(), &KioskWindow::window_mode_set);
        // Values the window takes as no mode: each must leave the placement, the flags, the close
        // policy and the mode as the start left them, and emit nothing.
        for (int mode : {0, 5, -1}) {
            // Allowed against the mode's own policy, so that a change would show.
            if (!w->close_allowed())
                w->allow_close();
            w->set_window_mode(static_cast<WindowMode>(mode));
            EXPECT_EQ(placement(*w), before) << "mode " << mode;
            EXPECT_EQ(w->windowFlags(), flags) << "mode " << mode;
            EXPECT_TRUE(w->close_allowed()) << "mode " << mode;
            EXPECT_EQ(w->window_mode(), start) << "mode " << mode;
        }
        EXPECT_EQ(set.size(), 0);
    }
}

TEST_F(MainWindowTest, CloseIsRefusedExceptInStaffModeOrOnceAllowed) {
    for (const WindowMode mode :
         {WindowMode::visitor_login, WindowMode::counter_strip, WindowMode::waiting}) {
        // Reset for each window, so that a close in the previous pass does not leave the flags
        // already set.
        fake.power.low_power = fake.power.power_off = false;
        auto w = make_window();
        w->set_window_mode(mode);
        // A refused close keeps the window up and leaves both power settings untouched.
        EXPECT_FALSE(w->close()) << "mode " << int(mode);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(fake.power.low_power);
        EXPECT_FALSE(fake.power.power_off);

        // What the quit and power buttons do: the next request goes through.
        w->allow_close();
        EXPECT_TRUE(w->close()) << "mode " << int(mode);
        EXPECT_FALSE(w->isVisible());
        // An accepted close sets both low_power and power_off in the fake.
        EXPECT_TRUE(fake.power.low_power);
        EXPECT_TRUE(fake.power.power_off);
    }
}

TEST_F(MainWindowTest, ClosingInStaffModeSwitchesPowerSavingBackOn) {
    auto w = make_window();
    fake.power.low_power = fake.power.power_off = false;
    w->set_window_mode(WindowMode::staff);
    // A staff window closes without allow_close and sets both power flags just as an allowed close
    // does.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(fake.power.low_power);
    EXPECT_TRUE(fake.power.power_off);
}

TEST_F(MainWindowTest, CtrlQIsSwallowedOtherKeysPass) {
    auto w = make_window();
    QKeyEvent ctrl_q(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QString(QChar(17)));
    QKeyEvent plain_q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(w.get(), &ctrl_q);
    QApplication::sendEvent(w.get(), &plain_q);
    // Accepted means the window consumed Ctrl+Q; the plain q is left unaccepted, so it passes on
    // to other handlers.
    EXPECT_TRUE(ctrl_q.isAccepted());
    EXPECT_FALSE(plain_q.isAccepted());
}

TEST_F(MainWindowTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
    auto w = make_window();
    bool after = false;
    // The thrown error's text reaches the fake's error list, and run_guarded returns instead of
    // letting the exception escape.
    w->run_guarded([] { throw ConversionError("abc"); });
    w->run_guarded([&] { after = true; });
    ASSERT_EQ(fake.messages.errors.size(), 1);
    EXPECT_TRUE(fake.messages.errors[0].contains("abc"));
    EXPECT_TRUE(after);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, AnErrorEscapingEntryIsShownTwice) {
    // report_fatal_error puts the same text into both the message list and the error list of the
    // fake.
    report_fatal_error(fake.messages, "boom");
    EXPECT_EQ(fake.messages.messages, QStringList{"boom"});
    EXPECT_EQ(fake.messages.errors, QStringList{"boom"});
}

// Counts the requests to end the application's event loop: closing the last
// visible window posts one when the application quits on it.
class QuitRequests : public QObject {
public:
    // While this object lives, every event the application delivers goes through its filter; the
    // destructor removes it, so a destroyed filter is never called.
    QuitRequests() { qApp->installEventFilter(this); }
    ~QuitRequests() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == qApp && event->type() == QEvent::Quit)
            ++count;
        // Never consumes the event, so counting does not change what the application does.
        return false;
    }
};

TEST_F(MainWindowTest, AMessageBoxClosedWhileTheWindowIsInTheTrayDoesNotEndTheProgram) {
    constexpr int still_running = 42, gave_up = 43;
    // Saved first and restored after the loop, so the tests that follow see the previous setting.
    const bool previous = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false); // as the program sets it
    auto kiosk = make_kiosk();
    part_of<UpdateCheck>(*kiosk).stop();
    // Hides the window into the tray, so no window is visible when the box appears.
    part_of<TrayIcon>(*kiosk).minimize();
    ASSERT_FALSE(kiosk->window().isVisible());

    QuitRequests quit_requests;
    bool box_closed = false;
    // Fires only once QCoreApplication::exec below has started the event loop.
    QTimer::singleShot(0, [&] {
        {
            // The only window on the screen, as a session's warnings are.
            QMessageBox box(QMessageBox::Information, "Kiolan", "Votre session se termine", QMessageBox::Ok);
            // Accepts the box as soon as its own modal loop runs, so exec returns without any
            // input.
            QTimer::singleShot(0, &box, &QDialog::accept);
            box.exec();
        }
        box_closed = true;
        // Runs after anything that closing the box asked of the event loop.
        QTimer::singleShot(0, [] { QCoreApplication::exit(still_running); });
    });
    // Only against a box that never closes.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(gave_up); });
    guard.start(10000);
    // Returns the code of whichever exit call fires first: 42 once the box has closed normally, 43
    // if the guard runs out after 10 s.
    const int code = QCoreApplication::exec();
    QApplication::setQuitOnLastWindowClosed(previous);

    EXPECT_TRUE(box_closed);
    // No Quit event was posted: closing the only visible window did not ask the application to
    // quit.
    EXPECT_EQ(quit_requests.count, 0);
    EXPECT_EQ(code, still_running);
    EXPECT_TRUE(part_of<TrayIcon>(*kiosk).window_in_tray());
}

} // namespace
