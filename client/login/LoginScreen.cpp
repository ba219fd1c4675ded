/*
 * Builds the login screen's controls, passes them to LoginLayout for fonts and geometry, and turns
 * clicks and Enter into signals. login_requested is emitted only while the connect button is
 * enabled, so set_waiting also blocks new requests. An event filter on the two fields swallows
 * keys while the screen is hidden. A chord typed in the login field shows the power buttons, and
 * any other key press there hides them. A show that is not spontaneous empties the fields, and the
 * espace's background is painted under the children.
 */
#include "client/login/LoginScreen.h"

#include "client/frame/ScreenControls.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// A field of the login box with its caption above it; the layout sizes both.
QLineEdit *make_login_field(QWidget *parent, const char *name, const QString &caption, int top) {
    // The caption sits at top and the field 18 pixels below it. lay_out_login_box later replaces
    // both places at the current scale.
    return make_labelled_edit(parent, name, caption, {24, top + 18, 177, 24}, {24, top});
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent) : QFrame(parent) {
    // The "Identification" prefix of the names is what LoginLayout's regular expression matches to
    // find the picture labels.
    setObjectName("Identification");
    LoginControls &c = controls_;
    c.screen = this;
    c.welcome = make_label("Identification_label_bienvenue", "Bienvenue", "Bell MT", 47, false);
    set_text_colour(c.welcome, QColor(0, 128, 128));
    c.espace_name = make_label("Identification_label_nom_espace", "Nom de l'espace", "Gulim", 33, true);
    c.staff_prompt = make_label("Identification_label_message_animateur",
                                "Merci de renseigner vos identifiants animateur", "Gulim", 24, false);
    c.workstation_name = make_label("Identification_label_nom_poste", "Nom du poste", "Minion Pro", 20, true);
    // These two show database texts, so they are never read as markup.
    for (QLabel *label : {c.espace_name, c.workstation_name})
        label->setTextFormat(Qt::PlainText);

    // Four empty picture areas: the screen carries no picture.
    for (const char *name : {"Identification_image_logo_kiolan", "Identification_image_logo1",
                             "Identification_image_logo2", "Identification_logo3"}) {
        auto *picture = new QLabel(this);
        picture->setObjectName(name);
        picture->resize(105, 105);
        picture->hide();
    }

    build_login_box();
    c.message_memo = new QPlainTextEdit(this);
    c.message_memo->setObjectName("Identification_memo_message_espace");
    c.message_memo->setReadOnly(true);
    c.message_memo->setAccessibleName("Message de l'espace");
    c.message_memo->setTabChangesFocus(true);
    c.message_memo->resize(401, 297);
    build_power_buttons();
    // The espace's logo takes the first empty picture area.
    c.logo = findChild<QLabel *>("Identification_image_logo1");
    // A default scale sets the fonts and sizes before any layout is asked for.
    layout_.set_scale(widgets::ScreenScale());
}

QLabel *LoginScreen::make_label(const char *name, const QString &text, const QString &family, int pixels,
                                bool bold) {
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->adjustSize();
    return label;
}

void LoginScreen::build_login_box() {
    LoginControls &c = controls_;
    c.login_box = new QGroupBox("Kiolan", this);
    c.login_box->setObjectName("group_box_Identification");
    c.login_box->resize(225, 297);
    c.login_edit = make_login_field(c.login_box, "Identification_labeledit_identifiant", "Identifiant", 36);
    c.password_edit =
        make_login_field(c.login_box, "Identification_labeledit_mot_de_passe", "Mot de passe", 96);
    c.password_edit->setEchoMode(QLineEdit::Password);
    // This style sheet breaks font inheritance for the password field, which is why LoginLayout
    // sets each control's font on its own.
    c.password_edit->setStyleSheet("lineedit-password-character: 42");
    c.connect_button =
        make_button(c.login_box, "Identification_bouton_connexion", "connexion", {24, 164, 177, 40});
    c.registration_button =
        make_button(c.login_box, "Identification_bouton_inscription", "Inscription", {24, 222, 177, 40});
    setTabOrder(c.login_edit, c.password_edit);
    setTabOrder(c.password_edit, c.connect_button);
    setTabOrder(c.connect_button, c.registration_button);
    connect(c.connect_button, &QPushButton::clicked, this, &LoginScreen::request_login);
    // Enter in the password field logs in; Enter in the login field does not.
    connect(c.password_edit, &QLineEdit::returnPressed, this, &LoginScreen::request_login);
    connect(c.registration_button, &QPushButton::clicked, this, &LoginScreen::registration_requested);
    // Both fields are filtered: this keeps keys out of them while the screen is hidden, and it
    // watches for the power chord.
    c.login_edit->installEventFilter(this);
    c.password_edit->installEventFilter(this);
}

void LoginScreen::build_power_buttons() {
    const struct {
        const char *name;
        const char *caption;
        void (LoginScreen::*signal)();
    } buttons[] = {
        {"Identification_bouton_quitter_logiciel", "Arrêter le logiciel", &LoginScreen::quit_requested},
        {"Identification_bouton_arret_poste", "Arrêter l'ordinateur", &LoginScreen::power_off_requested},
        {"Identification_bouton_redemarrer_poste", "Redémarrer l'ordinateur", &LoginScreen::reboot_requested},
        {"Identification_bouton_fermer_session", "Fermer la session", &LoginScreen::log_off_requested},
    };
    // Filled in the table's order, which matches the top-to-bottom order LoginControls expects.
    std::array<QPushButton *, 4> &power = controls_.power_buttons;
    for (std::size_t i = 0; i < power.size(); ++i) {
        power[i] =
            make_button(this, buttons[i].name, QString::fromUtf8(buttons[i].caption), {12, 0, 129, 25});
        connect(power[i], &QPushButton::clicked, this, buttons[i].signal);
    }
    // Tab order runs log off, quit, power off, reboot.
    setTabOrder(power[3], power[0]);
    setTabOrder(power[0], power[1]);
    setTabOrder(power[1], power[2]);
}

void LoginScreen::request_login() {
    // Clicking while waiting, or Enter in the password field, does nothing while the button is
    // disabled.
    if (controls_.connect_button->isEnabled())
        emit login_requested(controls_.login_edit->text(), controls_.password_edit->text());
}

bool LoginScreen::is_field(const QObject *object) const {
    return object == controls_.login_edit || object == controls_.password_edit;
}

bool LoginScreen::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // Shortcut overrides and input-method events count as keys, so shortcuts and composed text are
    // held back too.
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                     type == QEvent::ShortcutOverride || type == QEvent::InputMethod;
    // What is typed while the screen is hidden (a session's keys) never lands
    // in its fields.
    if (key && is_field(watched) && !isVisible())
        return true;
    // Only key presses in the login field show or hide the power buttons. Releases and the
    // password field leave them as they are.
    if (watched == controls_.login_edit && type == QEvent::KeyPress) {
        if (power_menu_allowed_ && is_power_chord(*static_cast<QKeyEvent *>(event)))
            show_power_buttons();
        else
            for (QPushButton *button : controls_.power_buttons)
                button->hide();
    }
    return QFrame::eventFilter(watched, event);
}

bool LoginScreen::is_power_chord(const QKeyEvent &event) const {
    // With no chord set, no key ever shows the power buttons.
    if (power_chord_.isEmpty())
        return false;
    // Only the sequence's first combination counts. Extra modifiers are allowed: with a chord of
    // Ctrl+Alt plus a key, pressing Ctrl+Alt+Shift with that key still matches, while Ctrl with
    // the key alone does not.
    const QKeyCombination chord = power_chord_[0];
    // Every modifier of the chord held; others may be held too.
    return event.key() == chord.key() &&
           (event.modifiers() & chord.keyboardModifiers()) == chord.keyboardModifiers();
}

void LoginScreen::clear_fields() {
    controls_.login_edit->clear();
    controls_.password_edit->clear();
    // Focus is given only when visible, so emptying a hidden screen takes no focus.
    if (isVisible())
        controls_.login_edit->setFocus();
}

void LoginScreen::showEvent(QShowEvent *event) {
    // A window restored from its minimised state shows the same login (the
    // window system's show); any other show puts the login up anew.
    if (!event->spontaneous())
        clear_fields();
    QFrame::showEvent(event);
}

void LoginScreen::set_waiting(bool waiting) {
    const LoginControls &c = controls_;
    // Disabling the connect button is also what makes request_login ignore requests.
    for (QWidget *control : std::initializer_list<QWidget *>{c.login_edit, c.password_edit, c.connect_button,
                                                             c.registration_button})
        control->setEnabled(!waiting);
}

void LoginScreen::set_workstation_name(const QString &nom_poste) {
    layout_.set_workstation_name(nom_poste);
}

void LoginScreen::set_espace_name(const QString &nom_espace) {
    layout_.set_espace_name(nom_espace);
}

QString LoginScreen::workstation_name() const {
    return layout_.workstation_name();
}

QString LoginScreen::espace_name() const {
    return layout_.espace_name();
}

QString LoginScreen::space_message() const {
    // A hidden memo reports a null message, whatever text it still holds.
    return controls_.message_memo->isHidden() ? QString() : controls_.message_memo->toPlainText();
}

void LoginScreen::set_space_message(const QString &text, bool visible) {
    controls_.message_memo->setPlainText(text);
    controls_.message_memo->setVisible(visible);
}

void LoginScreen::set_registration_visible(bool visible) {
    controls_.registration_button->setVisible(visible);
}

void LoginScreen::hide_buttons() {
    for (QPushButton *button : controls_.power_buttons)
        button->hide();
    // The registration button is hidden along with the power buttons.
    controls_.registration_button->hide();
}

void LoginScreen::show_power_buttons() {
    for (QPushButton *button : controls_.power_buttons)
        button->show();
}

void LoginScreen::set_power_buttons_enabled(bool enabled) {
    for (QPushButton *button : controls_.power_buttons)
        button->setEnabled(enabled);
}

void LoginScreen::show_staff_only(int window_height) {
    controls_.message_memo->hide();
    controls_.staff_prompt->show();
    controls_.registration_button->hide();
    // The prompt is shown before the layout, which sizes and centres it.
    layout_.lay_out_for_staff(window_height);
}

void LoginScreen::show_for_visitors(QSize screen, int window_height, bool registration) {
    // Focus goes to the login field before the layout places the controls.
    controls_.login_edit->setFocus();
    controls_.staff_prompt->hide();
    controls_.registration_button->setVisible(registration);
    layout_.lay_out_for_visitors(screen, window_height);
}

void LoginScreen::set_scale(const widgets::ScreenScale &scale) {
    layout_.set_scale(scale);
}

void LoginScreen::set_look(const platform::ScreenLook &look) {
    layout_.set_look(look);
}

void LoginScreen::lay_out_again() {
    layout_.lay_out_again();
}

void LoginScreen::paintEvent(QPaintEvent *event) {
    // The frame paints first, then the background. Children paint afterwards, above it.
    QFrame::paintEvent(event);
    QPainter painter(this);
    layout_.paint_background(painter);
}
