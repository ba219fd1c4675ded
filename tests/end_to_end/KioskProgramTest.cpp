// The real kiolan program on a real X display (Xvfb): from the waiting window
// to the login screen that fits the workstation, with the real configuration
// files, network adapters and database.
#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "client/login/LoginScreen.h"
#include "client/sessions/CounterStrip.h"
#include "platform/Network.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/ScreenScale.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The middle of a control, in the window of a screen laid out as the program
// lays it out: the full-screen visitor login, or the counter strip.
QPoint middle_of(const QWidget &screen, const char *name) {
    const auto *control = screen.findChild<const QWidget *>(name);
    return control ? control->mapTo(&screen, control->rect().center()) : QPoint(-1, -1);
}

QPoint on_visitor_login(const char *name, QSize screen_size) {
    LoginScreen login;
    // Scaled to the screen as the program scales it by default.
    login.set_scale(widgets::ScreenScale::for_screen(screen_size, 0));
    login.resize(screen_size);
    login.show_for_visitors(screen_size, screen_size.height(), true);
    return middle_of(login, name);
}

QPoint on_counter_strip(const char *name) {
    CounterStrip strip;
    strip.resize(319, 200);
    strip.start("Martin", "Claire", 319);
    return middle_of(strip, name);
}

// A second X client that takes the keyboard before the client and lets go of
// it when told (tests/end_to_end/helpers/keyboard_holder.cpp).
class KeyboardHolder {
public:
    explicit KeyboardHolder(const QProcessEnvironment &display) {
        holder_.setProcessEnvironment(display);
        holder_.start(KEYBOARD_HOLDER, {"hold"});
        holder_.waitForReadyRead(10000);
        held_ = holder_.readLine().trimmed() == "held";
    }
    ~KeyboardHolder() {
        holder_.kill();
        holder_.waitForFinished();
    }
    bool held() const { return held_; }
    bool let_go() {
        holder_.write("\n");
        holder_.closeWriteChannel();
        return holder_.waitForFinished(10000) && holder_.readAll().contains("released");
    }

    // Whether some X client holds the keyboard of the display: "taken" or "free".
    static QByteArray keyboard(const QProcessEnvironment &display) {
        QProcess probe;
        probe.setProcessEnvironment(display);
        probe.start(KEYBOARD_HOLDER, {"probe"});
        probe.waitForFinished(5000);
        return probe.readAllStandardOutput().trimmed();
    }

private:
    QProcess holder_;
    bool held_ = false;
};

class KioskProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear_tables();
        add_espace_without_plans(db);
        folder.bind_test_database();
        folder.write_connection_mode();
    }

    void TearDown() override {
        kiolan.kill();
        kiolan.waitForFinished();
    }

    void start_kiolan() { ASSERT_TRUE(::start_kiolan(kiolan, display().environment(), folder.path())); }

    bool bind_this_machine() { return ::bind_this_machine(db); }

    virtual const VirtualDisplay &display() const { return one_screen; }

    // A visitor who may log in (unlimited time: the espace has no plans).
    void add_visitor() {
        db.exec("INSERT INTO tab_user (id_user, nom_user, prenom_user, login_user, pass_user, status_user) "
                "VALUES (5, 'Martin', 'Claire', 'cmartin', MD5('secret'), 1)");
    }

    // A minute: a machine busy with other work starts the client slowly.
    bool login_is_up() const { return display().wait_for_window("Kiolan", "1280x1024+0+0", 60000); }
    bool keyboard_taken() const {
        return eventually([this] { return KeyboardHolder::keyboard(display().environment()) == "taken"; });
    }
    // The counter strip of a session, found by its title; empty when none came up.
    QString counter_strip() const {
        QString window;
        eventually([&] {
            window =
                QString::fromLatin1(display()
                                        .run("xdotool", {"search", "--name", "^Kiolan - Compteur Temps$"})
                                        .split('\n')
                                        .first());
            return !window.isEmpty();
        });
        return window;
    }
    // A click at a point of the full-screen login, which lies at the screen's origin.
    void click_login(const char *name) const {
        const QPoint at = on_visitor_login(name, {1280, 1024});
        display().run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                                  "click", "1"});
    }
    void type(const QString &text) const { display().run("xdotool", {"type", "--delay", "30", text}); }
    void key(const QString &keys) const { display().run("xdotool", {"key", keys}); }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay one_screen;
    QProcess kiolan;
};

TEST_F(KioskProgramTest, BoundWorkstationGoesFromTheWaitingWindowToTheFullScreenVisitorLogin) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";

    start_kiolan();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "900x400+190+312", 10000))
        << display.windows().toStdString();
    EXPECT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000)) << display.windows().toStdString();
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

TEST_F(KioskProgramTest, UnboundWorkstationAsksForAStaffLoginToSetItUp) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    start_kiolan();
    EXPECT_TRUE(display.wait_for_window("Kiolan - Paramétrage", "950x600+165+209", 20000))
        << display.windows().toStdString();
}

// The locked login holds the keyboard: keys meant for another window of the
// desktop (here xev's, which prints what it receives) do not reach it.
TEST_F(KioskProgramTest, LockedLoginKeepsKeysFromOtherWindows) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    QProcess xev;
    xev.setProcessEnvironment(display.environment());
    xev.start("xev", {"-geometry", "200x200+20+20", "-event", "keyboard"});
    ASSERT_TRUE(xev.waitForStarted());
    QByteArray xev_window;
    for (int attempt = 0; attempt < 50 && xev_window.isEmpty(); ++attempt) {
        QThread::msleep(100);
        xev_window = display.run("xdotool", {"search", "--name", "Event Tester"}).split('\n').first();
    }
    ASSERT_FALSE(xev_window.isEmpty());
    const auto keys_reaching_xev = [&] {
        display.run("xdotool", {"windowfocus", "--sync", QString::fromLatin1(xev_window)});
        display.run("xdotool", {"key", "ctrl+alt+t"});
        QByteArray seen;
        while (xev.waitForReadyRead(500))
            seen += xev.readAllStandardOutput();
        return seen.count("KeyPress");
    };
    ASSERT_GT(keys_reaching_xev(), 0) << "xev must see keys while nothing holds the keyboard";

    start_kiolan();
    ASSERT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000)) << display.windows().toStdString();
    QThread::msleep(500);
    EXPECT_EQ(keys_reaching_xev(), 0);
    xev.kill();
    xev.waitForFinished();
}

// Two screens: the login covers the first, a plain cover the second; during a
// session only the counter strip is left.
class TwoScreenKioskTest : public KioskProgramTest {
protected:
    const VirtualDisplay &display() const override { return two_screens; }
    VirtualDisplay two_screens{{"-screen", "0", "1280x1024x24", "-screen", "1", "1024x768x24"}};
};

TEST_F(TwoScreenKioskTest, EveryScreenIsCoveredWhileTheLoginIsUp) {
    ASSERT_TRUE(two_screens.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    db.exec(QString("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
                    "(5, 'cmartin', MD5('secret'), 1)"));

    start_kiolan();
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan", "1280x1024+0+0", 20000))
        << two_screens.windows().toStdString();
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan", "1024x768+0+0", 5000, true, 1))
        << two_screens.windows(1).toStdString();

    // The keyboard is the login's: typed keys go to its login field.
    two_screens.run("xdotool", {"type", "--delay", "30", "cmartin"});
    two_screens.run("xdotool", {"key", "Tab"});
    two_screens.run("xdotool", {"type", "--delay", "30", "secret"});
    two_screens.run("xdotool", {"key", "Return"});
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan - Compteur Temps", "319x200+961+0", 10000))
        << two_screens.windows().toStdString();
    EXPECT_TRUE(two_screens.wait_for_window("Kiolan", "1024x768+0+0", 5000, false, 1))
        << two_screens.windows(1).toStdString();
}

// Another program holds the keyboard when the login comes up: once it lets
// go, the login takes the keyboard, and what is typed next is the login's.
TEST_F(KioskProgramTest, LoginTakesTheKeyboardOnceAnotherProgramLetsGoOfIt) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    add_visitor();
    KeyboardHolder holder(display.environment());
    ASSERT_TRUE(holder.held());

    start_kiolan();
    ASSERT_TRUE(login_is_up()) << display.windows().toStdString();
    ASSERT_TRUE(holder.let_go());
    EXPECT_TRUE(keyboard_taken());

    type("cmartin");
    key("Tab");
    type("secret");
    key("Return");
    EXPECT_FALSE(counter_strip().isEmpty()) << display.windows().toStdString();
}

// A menu of the login (a field's own) takes the keyboard while it is open, and
// Qt gives it back to the X server as the menu closes: the login takes it again.
TEST_F(KioskProgramTest, LoginTakesTheKeyboardBackAfterAMenuOfItsOwn) {
    const VirtualDisplay &display = one_screen;
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_kiolan();
    ASSERT_TRUE(login_is_up()) << display.windows().toStdString();
    ASSERT_TRUE(keyboard_taken());
    const auto shown_windows = [&] {
        return display.run("xdotool", {"search", "--onlyvisible", "--classname", "kiolan"}).count('\n');
    };
    const qsizetype login_alone = shown_windows();

    const QPoint field = on_visitor_login("Identification_labeledit_identifiant", {1280, 1024});
    display.run("xdotool", {"mousemove", "--sync", QString::number(field.x()), QString::number(field.y()),
                            "click", "3"});
    ASSERT_TRUE(eventually([&] { return shown_windows() > login_alone; })) << "no menu came up";
    key("Escape");
    ASSERT_TRUE(eventually([&] { return shown_windows() == login_alone; })) << "the menu stayed up";
    EXPECT_TRUE(keyboard_taken());
}

// The kiosk session's window manager, openbox with the set-up's
// configuration, started as the session starts it.
class KioskSessionTest : public KioskProgramTest {
protected:
    void SetUp() override {
        KioskProgramTest::SetUp();
        ASSERT_TRUE(one_screen.ready());
        ASSERT_TRUE(::start_openbox(openbox, one_screen.environment(), KIOLAN_OPENBOX_CONFIG, home.path()))
            << openbox.readAll().toStdString();
    }
    void TearDown() override {
        KioskProgramTest::TearDown();
        openbox.kill();
        openbox.waitForFinished();
    }

    // Logs in with the mouse: each field is clicked before it is typed in, the
    // password first, so that a click that does not move the focus sends
    // login and password mixed in one field; then "connexion".
    void log_in_with_the_mouse() const {
        click_login("Identification_labeledit_mot_de_passe");
        type("secret");
        click_login("Identification_labeledit_identifiant");
        type("cmartin");
        click_login("Identification_bouton_connexion");
    }

    QTemporaryDir home;
    QProcess openbox;
};

TEST_F(KioskSessionTest, TheMouseWorksOnTheLockedLogin) {
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    add_visitor();
    start_kiolan();
    ASSERT_TRUE(login_is_up()) << one_screen.windows().toStdString();
    ASSERT_TRUE(keyboard_taken());

    log_in_with_the_mouse();
    EXPECT_FALSE(counter_strip().isEmpty()) << one_screen.windows().toStdString();
}

// Keys typed during a session are not in the login's fields when it comes
// back: the same login typed in again opens a session. "Deconnexion" asks
// first, and its question takes the keyboard: "Oui" by its key.
TEST_F(KioskSessionTest, KeysTypedDuringASessionAreNotInTheLoginThatComesBack) {
    if (!bind_this_machine())
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    add_visitor();
    start_kiolan();
    ASSERT_TRUE(login_is_up()) << one_screen.windows().toStdString();
    ASSERT_TRUE(keyboard_taken());
    log_in_with_the_mouse();
    const QString strip = counter_strip();
    ASSERT_FALSE(strip.isEmpty()) << one_screen.windows().toStdString();

    type("cmartin");
    key("Tab");
    type("secret");
    const QPoint log_out = on_counter_strip("Compteur_Bouton_deconnexion");
    one_screen.run("xdotool", {"mousemove", "--sync", "--window", strip, QString::number(log_out.x()),
                               QString::number(log_out.y()), "click", "1"});
    ASSERT_TRUE(eventually([&] {
        return !one_screen.run("xdotool", {"search", "--name", "^Kiolan - Déconnexion$"}).trimmed().isEmpty();
    })) << one_screen.windows().toStdString();
    QThread::msleep(300);
    key("alt+o");
    ASSERT_TRUE(login_is_up()) << one_screen.windows().toStdString();
    ASSERT_TRUE(keyboard_taken());

    log_in_with_the_mouse();
    EXPECT_FALSE(counter_strip().isEmpty()) << one_screen.windows().toStdString();
}

} // namespace
