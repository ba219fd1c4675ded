/*
 * Checks where the login screen's controls stand for the visitor login, which covers the whole
 * screen without a frame, and for the staff-only logins, which share a 950 x 600 window. Each case
 * binds the workstation with a usage value, runs the client's start-up through the fixture and
 * finds controls by object name through login_control. The visitor cases vary the screen size, so
 * the expected positions are either given per case or computed from the screen's width and height
 * by integer halving.
 */
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The visitor login on a screen of SW x SH: where the centred group box and
// the memo beside it stand.
struct VisitorLayoutCase {
    const char *label;
    QSize screen;
    // Expected top-left corners; both boxes are 297 high, the group box 225 wide and the memo 401
    // wide.
    QPoint group_box;
    QPoint memo;
};

void PrintTo(const VisitorLayoutCase &c, std::ostream *os) {
    *os << c.label;
}

class VisitorLoginLayoutTest : public KioskFixture,
                               public ::testing::WithParamInterface<VisitorLayoutCase> {};

TEST_P(VisitorLoginLayoutTest, CoversTheScreenWithTheGroupBoxCentred) {
    const VisitorLayoutCase c = GetParam();
    // Set before start-up, so the login window is sized to this screen.
    fake.screen.size = c.screen;
    // Usage 1 gives the frameless full-screen visitor login checked below.
    bind_workstation(1);
    // Gives the memo beside the group box a message to show.
    add_message(espace_id, "Fermeture à 18 h");
    run_start_up();
    KioskWindow &w = kiosk->window();
    const int sw = c.screen.width(), sh = c.screen.height();

    // The window's corner (its frame's, of which it has none) and its size.
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.size(), c.screen);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // Runs the pending layout now, so the login screen's geometry already fills the window.
    w.layout()->activate();
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).geometry(), QRect(QPoint(0, 0), c.screen));

    const QWidget *group_box = login_control("group_box_Identification");
    // Centred by integer halves: on 1280 x 1024, 640 - 225 / 2 = 528 and 512 - 297 / 2 = 364; on
    // 1601 x 901 the halves round down, giving 688 and 302.
    EXPECT_EQ(group_box->geometry(), QRect(c.group_box, QSize(225, 297)));
    const QWidget *memo = login_control("Identification_memo_message_espace");
    EXPECT_EQ(memo->geometry(), QRect(c.memo, QSize(401, 297)));
    // The memo ends 50 pixels left of the group box: on 1280 x 1024 its right edge is 77 + 401 - 1
    // = 477, and 477 + 1 + 50 = 528.
    EXPECT_EQ(memo->geometry().right() + 1 + 50, group_box->x());

    // The four buttons stack up from the bottom edge, 37 pixels apart, so they follow the screen
    // height.
    EXPECT_EQ(login_control("Identification_bouton_quitter_logiciel")->pos(), QPoint(12, sh - 152));
    EXPECT_EQ(login_control("Identification_bouton_arret_poste")->pos(), QPoint(12, sh - 115));
    EXPECT_EQ(login_control("Identification_bouton_redemarrer_poste")->pos(), QPoint(12, sh - 78));
    EXPECT_EQ(login_control("Identification_bouton_fermer_session")->pos(), QPoint(12, sh - 41));
    EXPECT_EQ(login_control("Identification_label_bienvenue")->pos(), QPoint(25, 16));
    const QWidget *espace = login_control("Identification_label_nom_espace");
    EXPECT_EQ(espace->pos(), QPoint(sw / 2 - espace->width() / 2, 80));
    const QWidget *staff_prompt = login_control("Identification_label_message_animateur");
    EXPECT_EQ(staff_prompt->pos(), QPoint(sw / 2 - staff_prompt->width() / 2, 128));
    const QWidget *workstation = login_control("Identification_label_nom_poste");
    // The workstation name is centred 400 right of the middle and sits 200 plus its own height
    // below the middle line.
    EXPECT_EQ(workstation->pos(),
              QPoint(sw / 2 - workstation->width() / 2 + 400, sh / 2 + workstation->height() + 200));
    // The labels are sized to the texts they show.
    EXPECT_EQ(espace->size(), espace->sizeHint());
    EXPECT_EQ(workstation->size(), workstation->sizeHint());
}

// The odd-sized screen checks that halving rounds down.
INSTANTIATE_TEST_SUITE_P(
    Screens, VisitorLoginLayoutTest,
    ::testing::Values(VisitorLayoutCase{"1280 x 1024", {1280, 1024}, {528, 364}, {77, 364}},
                      VisitorLayoutCase{"1920 x 1080", {1920, 1080}, {848, 392}, {397, 392}},
                      VisitorLayoutCase{"odd 1601 x 901", {1601, 901}, {688, 302}, {237, 302}}),
    CaseLabelName());

// The staff-only screens share one 950 x 600 layout.
struct StaffLayoutCase {
    const char *label;
    int usage;
    const char *title;
};

void PrintTo(const StaffLayoutCase &c, std::ostream *os) {
    *os << c.label;
}

class StaffLoginLayoutTest : public KioskFixture, public ::testing::WithParamInterface<StaffLayoutCase> {};

TEST_P(StaffLoginLayoutTest, PlacesTheControlsInTheSmallWindow) {
    const StaffLayoutCase c = GetParam();
    // Usages 2 and 0 both lead to the staff-style window; only the title tells them apart.
    bind_workstation(c.usage);
    run_start_up();
    KioskWindow &w = kiosk->window();
    ASSERT_EQ(w.windowTitle(), c.title);

    // Both usages give the same position and size; the group box is centred across the 950 width
    // at 475 - 225 / 2 = 363.
    EXPECT_EQ(w.pos(), QPoint(165, 209));
    EXPECT_EQ(w.size(), QSize(950, 600));
    EXPECT_EQ(login_control("group_box_Identification")->geometry(), QRect(363, 172, 225, 297));
    // Here the buttons sit at fixed heights 30 apart instead of following the screen.
    EXPECT_EQ(login_control("Identification_bouton_quitter_logiciel")->pos(), QPoint(12, 352));
    EXPECT_EQ(login_control("Identification_bouton_arret_poste")->pos(), QPoint(12, 382));
    EXPECT_EQ(login_control("Identification_bouton_redemarrer_poste")->pos(), QPoint(12, 412));
    EXPECT_EQ(login_control("Identification_bouton_fermer_session")->pos(), QPoint(12, 442));
    EXPECT_EQ(login_control("Identification_label_bienvenue")->pos(), QPoint(25, 16));
    const QWidget *espace = login_control("Identification_label_nom_espace");
    // The labels centre on x 475, half of the window width; the workstation name centres 100
    // further right, at 575.
    EXPECT_EQ(espace->pos(), QPoint(475 - espace->width() / 2, 80));
    const QWidget *staff_prompt = login_control("Identification_label_message_animateur");
    EXPECT_EQ(staff_prompt->pos(), QPoint(475 - staff_prompt->width() / 2, 128));
    const QWidget *workstation = login_control("Identification_label_nom_poste");
    EXPECT_EQ(workstation->pos(), QPoint(575 - workstation->width() / 2, 480));
}

INSTANTIATE_TEST_SUITE_P(Screens, StaffLoginLayoutTest,
                         ::testing::Values(StaffLayoutCase{"staff workstation", 2, "Kiolan - Animateur"},
                                           StaffLayoutCase{"set-up login", 0, "Kiolan - Paramétrage"}),
                         CaseLabelName());

} // namespace
