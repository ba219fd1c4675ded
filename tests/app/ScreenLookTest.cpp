// The espace's own look on the visitor login (logo, background, high
// contrast), read from kiolan.ini, and what a missing file does.
#include "platform/ScreenLook.h"
#include "client/app/Kiosk.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "client/update/UpdateCheck.h"
#include "platform/LocalSettings.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/app/KioskProbe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The same size goes to the fake screen and to show_for_visitors, whose height argument is
// screen.height().
constexpr QSize screen{1366, 768};
// The logo, background-image and window colours differ, so one sampled pixel tells which of them
// was drawn there.
const QColor logo_colour(200, 30, 40);
const QColor image_colour(250, 160, 20);

// Each case is one [display] section and what the visitor login should show for it.
struct LookCase {
    const char *label;
    const char *ini; // the [display] section
    bool logo_shown;
    QColor corner;       // the screen's colour in its top left corner; invalid: the window's own
    const char *problem; // the key said on standard error, if any
};

// Lets gtest print a case by its label alone.
void PrintTo(const LookCase &c, std::ostream *os) {
    *os << c.label;
}

// SetUp writes a readable 300×100 logo, a readable background and a file of plain text bytes; each
// test then writes kiolan.ini and calls start_on_visitor_login.
class LookFixture : public ::testing::Test {
protected:
    void SetUp() override {
        write_image("logo.png", QSize(300, 100), logo_colour);
        write_image("fond.png", QSize(64, 48), image_colour);
        // A .png name over text bytes makes a file that exists but cannot be decoded as an image.
        QFile broken(folder.file("abime.png"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not an image");
    }

    // A failed ASSERT here returns from this helper only, not from the test.
    void write_image(const QString &name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder.file(name)));
    }

    // The section header is written here, so a case holds only its keys; an empty case gives a
    // section with no keys.
    void write_ini(const char *display) {
        QFile ini(folder.file(platform::LocalSettings::file_name));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[display]\n") + display);
    }

    // The client with the look its kiolan.ini asks for, on the visitor login.
    void start_on_visitor_login() {
        // The settings must be loaded before the look, because the look is read from them and adds
        // each problem it finds to settings.problems.
        platform::Platform &p = fake.platform();
        p.settings = platform::LocalSettings::load();
        p.look = platform::ScreenLook::load(p.settings, p.settings.problems);
        fake.screen.size = screen;
        // The Kiosk is built only after the platform holds the settings and the look, so it picks
        // them up.
        kiosk = std::make_unique<Kiosk>(p);
        part_of<UpdateCheck>(*kiosk).stop();
        kiosk->window().show();
        // The window is put into visitor-login mode before the login screen is shown in it.
        kiosk->window().set_window_mode(WindowMode::visitor_login);
        kiosk->window().show_screen(&part_of<LoginScreen>(*kiosk));
        part_of<LoginScreen>(*kiosk).set_espace_name("Médiathèque Émile-Zola");
        part_of<LoginScreen>(*kiosk).show_for_visitors(screen, screen.height(), true);
    }

    // Finds a widget on the login screen by object name; the result is null if there is no such
    // child.
    QWidget *control(const char *name) const {
        return part_of<LoginScreen>(*kiosk).findChild<QWidget *>(name);
    }

    WorkingFolder folder;
    FakePlatform fake;
    std::unique_ptr<Kiosk> kiosk;
};

class LookTest : public LookFixture, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookTest, TheVisitorLoginShowsTheFilesThatCanBeReadAndSaysTheOthersOnce) {
    const LookCase c = GetParam();
    write_ini(c.ini);
    start_on_visitor_login();
    const platform::LocalSettings &settings = fake.platform().settings;

    // A case with a problem expects exactly one entry, holding the key and its value, e.g.
    // "display/logo=absent.png".
    if (c.problem) {
        ASSERT_EQ(settings.problems.size(), 1);
        EXPECT_TRUE(settings.problems[0].contains(c.problem)) << settings.problems[0].toStdString();
    } else {
        EXPECT_TRUE(settings.problems.isEmpty()) << settings.problems.join('\n').toStdString();
    }

    // The pixel two columns in from the left edge, halfway down, is compared with the case's
    // colour. An invalid case colour means the login screen's own palette Window colour, so
    // nothing was drawn there.
    const QImage shot = kiosk->window().grab().toImage();
    const QColor window_colour = part_of<LoginScreen>(*kiosk).palette().color(QPalette::Window);
    EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), c.corner.isValid() ? c.corner : window_colour);

    const auto *logo = qobject_cast<QLabel *>(control("Identification_image_logo1"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->isVisible(), c.logo_shown);
    // Cases without a logo stop after its visibility check.
    if (!c.logo_shown)
        return;
    // Above the login box, centred on it, below the espace's name; drawn in its colour.
    const QRect box = control("group_box_Identification")->geometry();
    // The logo must lie between the espace's name and the top of the login box, horizontally
    // centred on the box to within one pixel.
    EXPECT_LE(logo->geometry().bottom(), box.top());
    EXPECT_GT(logo->y(), control("Identification_label_nom_espace")->geometry().bottom());
    EXPECT_NEAR(logo->geometry().center().x(), box.center().x(), 1);
    // The 300×100 image keeps its 3:1 shape.
    EXPECT_EQ(logo->width(), 3 * logo->height()); // the image's own shape
    EXPECT_EQ(shot.pixelColor(logo->geometry().center()), logo_colour);
}

// In "image over colour", both keys are set and the image is drawn. Unreadable files show nothing
// and report one problem.
INSTANTIATE_TEST_SUITE_P(
    Files, LookTest,
    ::testing::Values(LookCase{"logo and colour", "logo=logo.png\nbackground_colour=#204080\n", true,
                               QColor(0x20, 0x40, 0x80), nullptr},
                      LookCase{"logo and image", "logo=logo.png\nbackground_image=fond.png\n", true,
                               image_colour, nullptr},
                      LookCase{"image over colour", "background_image=fond.png\nbackground_colour=navy\n",
                               false, image_colour, nullptr},
                      LookCase{"missing logo", "logo=absent.png\n", false, {}, "display/logo=absent.png"},
                      LookCase{"unreadable background",
                               "background_image=abime.png\n",
                               false,
                               {},
                               "display/background_image=abime.png"},
                      LookCase{"nothing", "", false, {}, nullptr}),
    CaseLabelName());

// Over the espace's background the login box and the names keep a plain
// ground, so that their text reads as it does on the plain screen.
TEST_F(LookFixture, TextsOverTheBackgroundKeepAPlainGround) {
    // Every named widget must fill its own background over the black screen.
    write_ini("background_colour=black\n");
    start_on_visitor_login();
    for (const char *name : {"group_box_Identification", "Identification_label_nom_espace",
                             "Identification_label_bienvenue", "Identification_label_nom_poste"})
        EXPECT_TRUE(control(name)->autoFillBackground()) << name;
}

// The real program says a file it cannot read once, on its standard error.
TEST_F(LookFixture, TheProgramSaysAMissingFileOnceOnItsStandardError) {
    write_ini("logo=absent.png\nbackground_image=fond.png\n");
    // The built program runs with the offscreen platform, in the test folder, where it reads the
    // ini written just above.
    QProcess kiolan;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    kiolan.setProcessEnvironment(env);
    kiolan.setWorkingDirectory(folder.path());
    kiolan.start(KIOLAN_BINARY_DIR "/kiolan", {});
    ASSERT_TRUE(kiolan.waitForStarted());
    kiolan.setReadChannel(QProcess::StandardError);
    QByteArray said;
    // Standard error is read until absent.png appears, or until no data comes within what is left
    // of 20 seconds.
    const QDeadlineTimer deadline(20000);
    while (!said.contains("absent.png") &&
           kiolan.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        said += kiolan.readAllStandardError();
    // Output still buffered after the kill is read too, so a repeated report would be counted.
    // fond.png is readable and must never be named.
    kiolan.kill();
    kiolan.waitForFinished();
    said += kiolan.readAllStandardError();
    EXPECT_EQ(said.count("absent.png"), 1) << said.toStdString();
    EXPECT_EQ(said.count("fond.png"), 0) << said.toStdString();
}

} // namespace
