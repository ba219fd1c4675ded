// The login screen (panel Identification): its controls and the two layouts,
// full-screen for visitors and 950 x 600 for the staff-only screens.
#include "client/shell/Tlogiciel.h"

#include "platform/Platform.h"
#include "platform/ScreenInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Creates a button as a child of parent, so Qt deletes it with the parent; it sits at the given
// absolute geometry and stays there until a layout routine moves it.
QPushButton *make_button(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// Puts a caption label 18 pixels above a 177-pixel-wide line edit: with top 36, the label is at y
// 36 and the edit runs from y 54 to 78. The label's object name is the edit's name with "_label"
// added, and setBuddy lets the label's mnemonic move focus to the edit.
QLineEdit *make_labelled_edit(QWidget *parent, const char *name, const QString &caption, int top) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString(name) + "_label");
    label->setGeometry(24, top, 177, 16);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(24, top + 18, 177, 24);
    label->setBuddy(edit);
    return edit;
}

} // namespace

// Each label is a child of the Identification panel. adjustSize fits the label to its text in the
// chosen font, so the layout routines can centre it by its width.
QLabel *Tlogiciel::make_login_label(const char *name, const QString &text, const QString &family, int pixels,
                                    bool bold) {
    auto *label = new QLabel(text, Identification);
    label->setObjectName(name);
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    return label;
}

// Creates the login controls once, giving each only a size or a geometry; lay_out_staff_login or
// lay_out_visitor_login decides where the panel-level controls go each time a login screen is
// shown.
void Tlogiciel::build_login_screen() {
    Identification_label_bienvenue =
        make_login_label("Identification_label_bienvenue", "Bienvenue", "Bell MT", 47, false);
    // Only the window-text role of a copy of the label's palette changes, so the welcome text is
    // drawn in teal and every other colour role stays as inherited.
    QPalette teal = Identification_label_bienvenue->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    Identification_label_bienvenue->setPalette(teal);
    Identification_label_nom_espace =
        make_login_label("Identification_label_nom_espace", "Nom de l'espace", "Gulim", 33, true);
    Identification_label_message_animateur =
        make_login_label("Identification_label_message_animateur",
                         "Merci de renseigner vos identifiants animateur", "Gulim", 24, false);
    Identification_label_nom_poste =
        make_login_label("Identification_label_nom_poste", "Nom du poste", "Minion Pro", 20, true);

    // Four empty picture areas: the screen carries no picture.
    QLabel **pictures[] = {&Identification_image_logo_kiolan, &Identification_image_logo1,
                           &Identification_image_logo2, &Identification_logo3};
    const char *picture_names[] = {"Identification_image_logo_kiolan", "Identification_image_logo1",
                                   "Identification_image_logo2", "Identification_logo3"};
    // Each entry of pictures is the address of a member field, so writing through it stores the
    // new label in that member; all four are 105 pixels square and hidden.
    for (int i = 0; i < 4; ++i) {
        *pictures[i] = new QLabel(Identification);
        (*pictures[i])->setObjectName(picture_names[i]);
        (*pictures[i])->resize(105, 105);
        (*pictures[i])->hide();
    }

    // The box is 225 x 297: the edits at tops 36 and 96 and the buttons at y 164 and 222 (the last
    // one ends at 262) all fit inside it.
    group_box_Identification = new QGroupBox("Kiolan", Identification);
    group_box_Identification->setObjectName("group_box_Identification");
    group_box_Identification->resize(225, 297);
    Identification_labeledit_identifiant = make_labelled_edit(
        group_box_Identification, "Identification_labeledit_identifiant", "Identifiant", 36);
    Identification_labeledit_mot_de_passe = make_labelled_edit(
        group_box_Identification, "Identification_labeledit_mot_de_passe", "Mot de passe", 96);
    // Password echo masks the typed text, and the style sheet property picks the masking character
    // by its code point.
    Identification_labeledit_mot_de_passe->setEchoMode(QLineEdit::Password);
    Identification_labeledit_mot_de_passe->setStyleSheet("lineedit-password-character: 42");
    Identification_bouton_connexion = make_button(group_box_Identification, "Identification_bouton_connexion",
                                                  "connexion", {24, 164, 177, 40});
    Identification_bouton_inscription = make_button(
        group_box_Identification, "Identification_bouton_inscription", "Inscription", {24, 222, 177, 40});
    // The tab chain runs identifiant, mot de passe, connexion, inscription; order_power_buttons
    // continues it from fermer_session through the other power buttons.
    setTabOrder(Identification_labeledit_identifiant, Identification_labeledit_mot_de_passe);
    setTabOrder(Identification_labeledit_mot_de_passe, Identification_bouton_connexion);
    setTabOrder(Identification_bouton_connexion, Identification_bouton_inscription);

    // The read-only memo has the same 297-pixel height as the group box, so when both are centred
    // on the same vertical line their tops and bottoms line up.
    Identification_memo_message_espace = new QPlainTextEdit(Identification);
    Identification_memo_message_espace->setObjectName("Identification_memo_message_espace");
    Identification_memo_message_espace->setReadOnly(true);
    Identification_memo_message_espace->resize(401, 297);

    // All four power buttons start at the same geometry; each layout routine gives each of them
    // its own row above the bottom edge.
    Identification_bouton_quitter_logiciel = make_button(
        Identification, "Identification_bouton_quitter_logiciel", "Arréter le logiciel", {12, 0, 129, 25});
    Identification_bouton_arret_poste = make_button(Identification, "Identification_bouton_arret_poste",
                                                    "Arréter l'ordinateur", {12, 0, 129, 25});
    Identification_bouton_redemarrer_poste =
        make_button(Identification, "Identification_bouton_redemarrer_poste", "Redémmarer l'ordinateur",
                    {12, 0, 129, 25});
    Identification_bouton_fermer_session = make_button(Identification, "Identification_bouton_fermer_session",
                                                       "Fermer la séssion", {12, 0, 129, 25});
}

// Centres on x 475, half of the 950-pixel window that set_window_mode(2) makes. The 225 x 297 box
// centred on (475, 320) goes to (363, 172). With h 600 the power buttons land at y 352, 382, 412
// and 442, 30 pixels apart.
void Tlogiciel::lay_out_staff_login() {
    const int h = height();
    // The texts of the space and station labels are set during start-up after the labels were
    // built, so their widths must be measured again before they are centred.
    Identification_label_nom_espace->adjustSize();
    Identification_label_message_animateur->adjustSize();
    Identification_label_nom_poste->adjustSize();
    Identification_label_bienvenue->move(25, 16);
    Identification_label_nom_espace->move(475 - Identification_label_nom_espace->width() / 2, 80);
    Identification_label_message_animateur->move(475 - Identification_label_message_animateur->width() / 2,
                                                 128);
    // The station name is centred 100 pixels right of the window centre, at y 480.
    Identification_label_nom_poste->move(575 - Identification_label_nom_poste->width() / 2, 480);
    group_box_Identification->move(475 - group_box_Identification->width() / 2,
                                   320 - group_box_Identification->height() / 2);
    Identification_bouton_quitter_logiciel->move(12, h - 248);
    Identification_bouton_arret_poste->move(12, h - 218);
    Identification_bouton_redemarrer_poste->move(12, h - 188);
    Identification_bouton_fermer_session->move(12, h - 158);
}

// Centres on the primary screen's size rather than on the window, which mode 1 has resized to that
// screen. On a 1920 x 1080 screen the box goes to (848, 392), and the power buttons are spaced 37
// pixels apart, the last one 41 pixels above the bottom.
void Tlogiciel::lay_out_visitor_login() {
    const QSize screen = platform().screen->primary_size();
    const int sw = screen.width(), sh = screen.height(), h = height();
    QGroupBox *box = group_box_Identification;
    QPlainTextEdit *memo = Identification_memo_message_espace;
    Identification_label_nom_espace->adjustSize();
    Identification_label_message_animateur->adjustSize();
    Identification_label_nom_poste->adjustSize();
    box->move(sw / 2 - box->width() / 2, sh / 2 - box->height() / 2);
    Identification_bouton_quitter_logiciel->move(12, h - 152);
    Identification_bouton_arret_poste->move(12, h - 115);
    Identification_bouton_redemarrer_poste->move(12, h - 78);
    Identification_bouton_fermer_session->move(12, h - 41);
    Identification_label_bienvenue->move(25, 16);
    Identification_label_nom_espace->move(sw / 2 - Identification_label_nom_espace->width() / 2, 80);
    Identification_label_message_animateur->move(sw / 2 - Identification_label_message_animateur->width() / 2,
                                                 128);
    // The memo's right edge ends 50 pixels left of the box, and the memo is centred vertically on
    // the screen. On a 1920-pixel-wide screen, x is 960 - 112 - 401 - 50 = 397, so the memo spans
    // 397 to 798 and the box starts at 848.
    memo->move(sw / 2 - box->width() / 2 - memo->width() - 50, sh / 2 - memo->height() / 2);
    // The station name is centred 400 pixels right of the screen centre, and sits its own height
    // plus 200 pixels below the vertical centre.
    Identification_label_nom_poste->move(sw / 2 - Identification_label_nom_poste->width() / 2 + 400,
                                         sh / 2 + Identification_label_nom_poste->height() + 200);
}
