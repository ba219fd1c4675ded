/*
 * Checks the login screen's controls against their design. A parameterised suite finds each
 * control by its object name through login_control, compares its caption and, where the case gives
 * one, its size. A second test checks that the login and password fields sit inside the group box,
 * with the password masked. A renamed or reparented control fails here before any login test runs.
 */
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

// Each control of the login screen, found by its name, with its design text and size.
struct ControlCase {
    // Short name of the case, which PrintTo prints in place of the whole struct.
    const char *label;
    const char *name;
    const char *text;
    QSize size; // empty: sized to its text
};

// gtest calls PrintTo when it prints a parameter, so a failing case is reported by its label and
// not as raw struct bytes.
void PrintTo(const ControlCase &c, std::ostream *os) {
    *os << c.label;
}

class LoginControlTest : public KioskFixture, public ::testing::WithParamInterface<ControlCase> {};

// Reads the visible caption of the three kinds of control that have one: a label's or button's
// text, or a group box's title. Anything else, such as the logo images and the memo, gives an
// empty string, which is what their cases expect.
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
    // The expected text goes through fromUtf8 so that accented captions such as "Arrêter le
    // logiciel" compare equal.
    EXPECT_EQ(text_of(control), QString::fromUtf8(c.text));
    // A default QSize is empty, so the labels and text-sized buttons skip this check. A logo case
    // with {105, 105} must match exactly.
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
        ControlCase{"quitter", "Identification_bouton_quitter_logiciel", "Arrêter le logiciel", {129, 25}},
        ControlCase{"arret", "Identification_bouton_arret_poste", "Arrêter l'ordinateur", {129, 25}},
        // Its caption is wider than 129 pixels: the button widens to it (tests/desktop).
        ControlCase{"redemarrer", "Identification_bouton_redemarrer_poste", "Redémarrer l'ordinateur", {}},
        ControlCase{
            "fermer session", "Identification_bouton_fermer_session", "Fermer la session", {129, 25}}),
    CaseLabelName());

using LoginFieldsTest = KioskFixture;

TEST_F(LoginFieldsTest, GroupBoxHoldsTheLoginFieldsAndThePasswordIsMaskedWithStars) {
    auto *box = login_control<QGroupBox>("group_box_Identification");
    // findChild on the box searches only its descendants, so a field placed anywhere else on the
    // screen is not found and the ASSERT stops the test.
    auto *login = box->findChild<QLineEdit *>("Identification_labeledit_identifiant");
    auto *password = box->findChild<QLineEdit *>("Identification_labeledit_mot_de_passe");
    ASSERT_NE(login, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(login->echoMode(), QLineEdit::Normal);
    // Six characters typed must show as six stars, so the field must mask its input with '*' and
    // not echo it.
    password->setText("secret");
    EXPECT_EQ(password->displayText(), "******");
    // The connection and registration buttons must have the box itself as their direct parent, not
    // merely be somewhere on the screen.
    EXPECT_EQ(login_control("Identification_bouton_connexion")->parentWidget(), box);
    EXPECT_EQ(login_control("Identification_bouton_inscription")->parentWidget(), box);
    EXPECT_TRUE(login_control<QPlainTextEdit>("Identification_memo_message_espace")->isReadOnly());
}

} // namespace
