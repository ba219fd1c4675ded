#include "client/login/LoginScreen.h"
#include "client/frame/KioskWindow.h"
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
    fake.screen.size = c.screen;
    bind_workstation(1);
    add_message(espace_id, "Fermeture à 18 h");
    run_start_up();
    KioskWindow &w = kiosk->window();
    const int sw = c.screen.width(), sh = c.screen.height();

    // The window's corner (its frame's, of which it has none) and its size.
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.size(), c.screen);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    w.layout()->activate();
    EXPECT_EQ(part_of<LoginScreen>(*kiosk).geometry(), QRect(QPoint(0, 0), c.screen));

    const QWidget *group_box = login_control("group_box_Identification");
    EXPECT_EQ(group_box->geometry(), QRect(c.group_box, QSize(225, 297)));
    const QWidget *memo = login_control("Identification_memo_message_espace");
    EXPECT_EQ(memo->geometry(), QRect(c.memo, QSize(401, 297)));
    EXPECT_EQ(memo->geometry().right() + 1 + 50, group_box->x());

    EXPECT_EQ(login_control("Identification_bouton_quitter_logiciel")->pos(), QPoint(12, sh - 152));
    EXPECT_EQ(login_control("Identification_bouton_arret_poste")->pos(), QPoint(12, sh - 115));
    EXPECT_EQ(login_control("Identification_bouton_redemarrer_poste")->pos(), QPoint(12, sh - 78));
    EXPECT_EQ(login_control("Identification_bouton_fermer_session")->pos(), QPoint(12, sh - 41));
    EXPECT_EQ(login_control("Identification_label_bienvenue")->pos(), QPoint(25, 16));
    const QWidget *espace = login_control("Identification_label_nom_espace");
    EXPECT_EQ(espace->pos(), QPoint(sw / 2 - espace->width() / 2, 80));
    const QWidget *animateur = login_control("Identification_label_message_animateur");
    EXPECT_EQ(animateur->pos(), QPoint(sw / 2 - animateur->width() / 2, 128));
    const QWidget *poste = login_control("Identification_label_nom_poste");
    EXPECT_EQ(poste->pos(), QPoint(sw / 2 - poste->width() / 2 + 400, sh / 2 + poste->height() + 200));
    // The labels are sized to the texts they show.
    EXPECT_EQ(espace->size(), espace->sizeHint());
    EXPECT_EQ(poste->size(), poste->sizeHint());
}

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
    bind_workstation(c.usage);
    run_start_up();
    KioskWindow &w = kiosk->window();
    ASSERT_EQ(w.windowTitle(), c.title);

    EXPECT_EQ(w.pos(), QPoint(165, 209));
    EXPECT_EQ(w.size(), QSize(950, 600));
    EXPECT_EQ(login_control("group_box_Identification")->geometry(), QRect(363, 172, 225, 297));
    EXPECT_EQ(login_control("Identification_bouton_quitter_logiciel")->pos(), QPoint(12, 352));
    EXPECT_EQ(login_control("Identification_bouton_arret_poste")->pos(), QPoint(12, 382));
    EXPECT_EQ(login_control("Identification_bouton_redemarrer_poste")->pos(), QPoint(12, 412));
    EXPECT_EQ(login_control("Identification_bouton_fermer_session")->pos(), QPoint(12, 442));
    EXPECT_EQ(login_control("Identification_label_bienvenue")->pos(), QPoint(25, 16));
    const QWidget *espace = login_control("Identification_label_nom_espace");
    EXPECT_EQ(espace->pos(), QPoint(475 - espace->width() / 2, 80));
    const QWidget *animateur = login_control("Identification_label_message_animateur");
    EXPECT_EQ(animateur->pos(), QPoint(475 - animateur->width() / 2, 128));
    const QWidget *poste = login_control("Identification_label_nom_poste");
    EXPECT_EQ(poste->pos(), QPoint(575 - poste->width() / 2, 480));
}

INSTANTIATE_TEST_SUITE_P(Screens, StaffLoginLayoutTest,
                         ::testing::Values(StaffLayoutCase{"staff workstation", 2, "Kiolan - Animateur"},
                                           StaffLayoutCase{"set-up login", 0, "Kiolan - Paramétrage"}),
                         CaseLabelName());

// Each control of the login screen, found by its name, with its design text and size.
struct ControlCase {
    const char *label;
    const char *name;
    const char *text;
    QSize size; // empty: sized to its text
};

void PrintTo(const ControlCase &c, std::ostream *os) {
    *os << c.label;
}

class LoginControlTest : public KioskFixture, public ::testing::WithParamInterface<ControlCase> {};

QString text_of(const QWidget *control) {
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QPushButton *>(control))
        return button->text();
    if (const auto *box = qobject_cast<const QGroupBox *>(control))
        return box->title();
    return {};
}

TEST_P(LoginControlTest, HasItsDesignTextAndSize) {
    const ControlCase c = GetParam();
    const QWidget *control = login_control(c.name);
    EXPECT_EQ(text_of(control), QString::fromUtf8(c.text));
    if (!c.size.isEmpty()) {
        EXPECT_EQ(control->size(), c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, LoginControlTest,
    ::testing::Values(
        ControlCase{"bienvenue", "Identification_label_bienvenue", "Bienvenue", {}},
        ControlCase{"nom espace", "Identification_label_nom_espace", "Nom de l'espace", {}},
        ControlCase{"message animateur",
                    "Identification_label_message_animateur",
                    "Merci de renseigner vos identifiants animateur",
                    {}},
        ControlCase{"nom poste", "Identification_label_nom_poste", "Nom du poste", {}},
        ControlCase{"logo kiolan", "Identification_image_logo_kiolan", "", {105, 105}},
        ControlCase{"logo 1", "Identification_image_logo1", "", {105, 105}},
        ControlCase{"logo 2", "Identification_image_logo2", "", {105, 105}},
        ControlCase{"logo 3", "Identification_logo3", "", {105, 105}},
        ControlCase{"group box", "group_box_Identification", "Kiolan", {225, 297}},
        ControlCase{"connexion", "Identification_bouton_connexion", "connexion", {}},
        ControlCase{"inscription", "Identification_bouton_inscription", "Inscription", {}},
        ControlCase{"memo", "Identification_memo_message_espace", "", {401, 297}},
        ControlCase{"quitter", "Identification_bouton_quitter_logiciel", "Arréter le logiciel", {129, 25}},
        ControlCase{"arret", "Identification_bouton_arret_poste", "Arréter l'ordinateur", {129, 25}},
        // Its caption is wider than 129 pixels: the button widens to it (tests/desktop).
        ControlCase{"redemarrer", "Identification_bouton_redemarrer_poste", "Redémmarer l'ordinateur", {}},
        ControlCase{
            "fermer session", "Identification_bouton_fermer_session", "Fermer la séssion", {129, 25}}),
    CaseLabelName());

using LoginFieldsTest = KioskFixture;

TEST_F(LoginFieldsTest, GroupBoxHoldsTheLoginFieldsAndThePasswordIsMaskedWithStars) {
    auto *box = login_control<QGroupBox>("group_box_Identification");
    auto *login = box->findChild<QLineEdit *>("Identification_labeledit_identifiant");
    auto *password = box->findChild<QLineEdit *>("Identification_labeledit_mot_de_passe");
    ASSERT_NE(login, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(login->echoMode(), QLineEdit::Normal);
    password->setText("secret");
    EXPECT_EQ(password->displayText(), "******");
    EXPECT_EQ(login_control("Identification_bouton_connexion")->parentWidget(), box);
    EXPECT_EQ(login_control("Identification_bouton_inscription")->parentWidget(), box);
    EXPECT_TRUE(login_control<QPlainTextEdit>("Identification_memo_message_espace")->isReadOnly());
}

} // namespace
