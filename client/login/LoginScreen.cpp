#include "client/login/LoginScreen.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>

namespace {

// Room left on either side of a name that is cut.
constexpr int name_margin = 25;

// Design font heights in pixels: the login box's text reads from a distance
// (at least a sixtieth of the screen's height), the power buttons keep the
// window's small font.
constexpr int login_box_pixels = 14;
constexpr int power_button_pixels = 11;
constexpr QSize login_box_size{225, 297};
constexpr QSize memo_size{401, 297};
constexpr QSize power_button_size{129, 25};
constexpr int picture_side = 105;
// Between the memo and the login box; around the logo.
constexpr int memo_gap = 50;
constexpr int logo_gap = 8;
constexpr int screen_margin = 12;

QPushButton *make_button(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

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

// A text of the database in a label: never read as markup, and cut with an
// ellipsis beyond max_width pixels (the whole text then in its tooltip).
void show_plain_text(QLabel *label, const QString &text, int max_width) {
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, max_width);
    label->setText(shown);
    // Tooltips read markup: the whole text goes in escaped.
    label->setToolTip(shown == text ? QString()
                                    : QStringLiteral("<span>%1</span>").arg(text.toHtmlEscaped()));
    label->adjustSize();
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Identification");
    welcome_ = make_label("Identification_label_bienvenue", "Bienvenue", "Bell MT", 47, false);
    QPalette teal = welcome_->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    welcome_->setPalette(teal);
    espace_name_label_ = make_label("Identification_label_nom_espace", "Nom de l'espace", "Gulim", 33, true);
    staff_prompt_ = make_label("Identification_label_message_animateur",
                               "Merci de renseigner vos identifiants animateur", "Gulim", 24, false);
    workstation_name_label_ =
        make_label("Identification_label_nom_poste", "Nom du poste", "Minion Pro", 20, true);
    for (QLabel *label : {espace_name_label_, workstation_name_label_})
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
    message_memo_ = new QPlainTextEdit(this);
    message_memo_->setObjectName("Identification_memo_message_espace");
    message_memo_->setReadOnly(true);
    message_memo_->setAccessibleName("Message de l'espace");
    message_memo_->setTabChangesFocus(true);
    message_memo_->resize(401, 297);
    build_power_buttons();
    // The espace's logo takes the first empty picture area.
    logo_ = findChild<QLabel *>("Identification_image_logo1");
    set_scale(widgets::ScreenScale());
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
    login_box_ = new QGroupBox("Kiolan", this);
    login_box_->setObjectName("group_box_Identification");
    login_box_->resize(225, 297);
    login_edit_ = make_labelled_edit(login_box_, "Identification_labeledit_identifiant", "Identifiant", 36);
    password_edit_ =
        make_labelled_edit(login_box_, "Identification_labeledit_mot_de_passe", "Mot de passe", 96);
    password_edit_->setEchoMode(QLineEdit::Password);
    password_edit_->setStyleSheet("lineedit-password-character: 42");
    connect_button_ =
        make_button(login_box_, "Identification_bouton_connexion", "connexion", {24, 164, 177, 40});
    registration_button_ =
        make_button(login_box_, "Identification_bouton_inscription", "Inscription", {24, 222, 177, 40});
    setTabOrder(login_edit_, password_edit_);
    setTabOrder(password_edit_, connect_button_);
    setTabOrder(connect_button_, registration_button_);
    connect(connect_button_, &QPushButton::clicked, this, &LoginScreen::request_login);
    // Enter in the password field logs in; Enter in the login field does not.
    connect(password_edit_, &QLineEdit::returnPressed, this, &LoginScreen::request_login);
    connect(registration_button_, &QPushButton::clicked, this, &LoginScreen::registration_requested);
    login_edit_->installEventFilter(this);
    password_edit_->installEventFilter(this);
}

void LoginScreen::request_login() {
    if (connect_button_->isEnabled())
        emit login_requested(login_edit_->text(), password_edit_->text());
}

bool LoginScreen::is_field(const QObject *object) const {
    return object == login_edit_ || object == password_edit_;
}

bool LoginScreen::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                     type == QEvent::ShortcutOverride || type == QEvent::InputMethod;
    // What is typed while the screen is hidden (a session's keys) never lands
    // in its fields.
    if (key && is_field(watched) && !isVisible())
        return true;
    if (watched == login_edit_ && type == QEvent::KeyPress) {
        if (power_menu_allowed_ && is_power_chord(*static_cast<QKeyEvent *>(event)))
            show_power_buttons();
        else
            for (QPushButton *button : {quit_button_, power_off_button_, reboot_button_, log_off_button_})
                button->hide();
    }
    return QFrame::eventFilter(watched, event);
}

bool LoginScreen::is_power_chord(const QKeyEvent &event) const {
    if (power_chord_.isEmpty())
        return false;
    const QKeyCombination chord = power_chord_[0];
    // Every modifier of the chord held; others may be held too.
    return event.key() == chord.key() &&
           (event.modifiers() & chord.keyboardModifiers()) == chord.keyboardModifiers();
}

void LoginScreen::clear_fields() {
    login_edit_->clear();
    password_edit_->clear();
    if (isVisible())
        login_edit_->setFocus();
}

void LoginScreen::showEvent(QShowEvent *event) {
    // A window restored from its minimised state shows the same login (the
    // window system's show); any other show puts the login up anew.
    if (!event->spontaneous())
        clear_fields();
    QFrame::showEvent(event);
}

void LoginScreen::set_waiting(bool waiting) {
    for (QWidget *control :
         std::initializer_list<QWidget *>{login_edit_, password_edit_, connect_button_, registration_button_})
        control->setEnabled(!waiting);
}

void LoginScreen::build_power_buttons() {
    quit_button_ =
        make_button(this, "Identification_bouton_quitter_logiciel", "Arréter le logiciel", {12, 0, 129, 25});
    power_off_button_ =
        make_button(this, "Identification_bouton_arret_poste", "Arréter l'ordinateur", {12, 0, 129, 25});
    reboot_button_ = make_button(this, "Identification_bouton_redemarrer_poste", "Redémmarer l'ordinateur",
                                 {12, 0, 129, 25});
    log_off_button_ =
        make_button(this, "Identification_bouton_fermer_session", "Fermer la séssion", {12, 0, 129, 25});
    setTabOrder(log_off_button_, quit_button_);
    setTabOrder(quit_button_, power_off_button_);
    setTabOrder(power_off_button_, reboot_button_);
    connect(quit_button_, &QPushButton::clicked, this, &LoginScreen::quit_requested);
    connect(power_off_button_, &QPushButton::clicked, this, &LoginScreen::power_off_requested);
    connect(reboot_button_, &QPushButton::clicked, this, &LoginScreen::reboot_requested);
    connect(log_off_button_, &QPushButton::clicked, this, &LoginScreen::log_off_requested);
}

void LoginScreen::set_workstation_name(const QString &nom_poste) {
    workstation_name_ = nom_poste;
    show_names(espace_width_, workstation_width_);
}

void LoginScreen::set_espace_name(const QString &nom_espace) {
    espace_name_ = nom_espace;
    show_names(espace_width_, workstation_width_);
}

void LoginScreen::show_names(int espace_width, int workstation_width) {
    espace_width_ = std::max(espace_width, 100);
    workstation_width_ = std::max(workstation_width, 100);
    if (!workstation_name_.isNull())
        show_plain_text(workstation_name_label_, workstation_name_, workstation_width_);
    if (!espace_name_.isNull())
        show_plain_text(espace_name_label_, espace_name_, espace_width_);
}

QString LoginScreen::workstation_name() const {
    return workstation_name_;
}

QString LoginScreen::espace_name() const {
    return espace_name_;
}

QString LoginScreen::space_message() const {
    return message_memo_->isHidden() ? QString() : message_memo_->toPlainText();
}

void LoginScreen::set_space_message(const QString &text, bool visible) {
    message_memo_->setPlainText(text);
    message_memo_->setVisible(visible);
}

void LoginScreen::set_registration_visible(bool visible) {
    registration_button_->setVisible(visible);
}

void LoginScreen::hide_buttons() {
    for (QPushButton *button :
         {power_off_button_, reboot_button_, log_off_button_, quit_button_, registration_button_})
        button->hide();
}

void LoginScreen::show_power_buttons() {
    for (QPushButton *button : {quit_button_, power_off_button_, reboot_button_, log_off_button_})
        button->show();
}

void LoginScreen::set_power_buttons_enabled(bool enabled) {
    for (QPushButton *button : {quit_button_, power_off_button_, reboot_button_, log_off_button_})
        button->setEnabled(enabled);
}

void LoginScreen::show_staff_only(int window_height) {
    message_memo_->hide();
    staff_prompt_->show();
    registration_button_->hide();
    lay_out_for_staff(window_height);
}

void LoginScreen::show_for_visitors(QSize screen, int window_height, bool registration) {
    login_edit_->setFocus();
    staff_prompt_->hide();
    registration_button_->setVisible(registration);
    lay_out_for_visitors(screen, window_height);
}

// Look and geometry.

void LoginScreen::set_scale(const widgets::ScreenScale &scale) {
    scale_ = scale;
    set_fonts(scale);
    set_sizes(scale);
}

void LoginScreen::set_look(const platform::ScreenLook &look) {
    look_ = look;
    background_ = QPixmap();
    if (!look_.logo.isNull())
        logo_->setAccessibleName("Logo");
}

void LoginScreen::set_fonts(const widgets::ScreenScale &scale) {
    // The headings are large already: they grow with the screen only, so that
    // larger text leaves them in their places.
    const widgets::ScreenScale headings(scale.factor());
    welcome_->setFont(headings.font(welcome_->font(), 47));
    espace_name_label_->setFont(headings.font(espace_name_label_->font(), 33));
    staff_prompt_->setFont(headings.font(staff_prompt_->font(), 24));
    workstation_name_label_->setFont(headings.font(workstation_name_label_->font(), 20));
    login_box_->setFont(scale.font(login_box_->font(), login_box_pixels));
    // Each control too: a style sheet (the password's) cuts the font's inheritance.
    for (QWidget *control : login_box_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setFont(scale.font(control->font(), login_box_pixels));
    message_memo_->setFont(scale.font(message_memo_->font(), login_box_pixels));
    for (QPushButton *button : {quit_button_, power_off_button_, reboot_button_, log_off_button_})
        button->setFont(scale.font(button->font(), power_button_pixels));
    for (QLabel *label : {welcome_, staff_prompt_})
        label->adjustSize();
}

void LoginScreen::set_sizes(const widgets::ScreenScale &scale) {
    login_box_->resize(scale(login_box_size));
    lay_out_login_box(scale);
    message_memo_->resize(scale(memo_size));
    for (QLabel *picture : findChildren<QLabel *>(QRegularExpression("^Identification_(image_)?logo")))
        picture->resize(scale(QSize(picture_side, picture_side)));
    const int padding = 2 * style()->pixelMetric(QStyle::PM_ButtonMargin);
    for (QPushButton *button : {quit_button_, power_off_button_, reboot_button_, log_off_button_}) {
        // Never narrower than the caption: a larger text widens the button.
        const QSize caption(button->fontMetrics().horizontalAdvance(button->text()) + padding,
                            button->fontMetrics().height() + padding / 2);
        button->resize(scale(power_button_size).expandedTo(caption));
    }
}

void LoginScreen::lay_out_login_box(const widgets::ScreenScale &scale) {
    const struct {
        QWidget *control;
        QRect design;
    } places[] = {
        {login_box_->findChild<QLabel *>("Identification_labeledit_identifiant_label"), {24, 32, 177, 22}},
        {login_edit_, {24, 56, 177, 30}},
        {login_box_->findChild<QLabel *>("Identification_labeledit_mot_de_passe_label"), {24, 96, 177, 22}},
        {password_edit_, {24, 120, 177, 30}},
        {connect_button_, {24, 170, 177, 40}},
        {registration_button_, {24, 224, 177, 40}},
    };
    for (const auto &place : places)
        place.control->setGeometry(scale(place.design));
}

void LoginScreen::lay_out_again() {
    if (visitor_layout_)
        lay_out_for_visitors(visitor_screen_, visitor_window_height_);
}

void LoginScreen::lay_out_for_staff(int window_height) {
    const int h = window_height;
    visitor_layout_ = false;
    logo_->hide();
    set_plain_ground_under_texts(false);
    // The espace's name is centred at 475, the workstation's at 575.
    show_names(950 - 2 * name_margin, 2 * (950 - 575 - name_margin));
    staff_prompt_->adjustSize();
    welcome_->move(25, 16);
    espace_name_label_->move(475 - espace_name_label_->width() / 2, 80);
    staff_prompt_->move(475 - staff_prompt_->width() / 2, 128);
    workstation_name_label_->move(575 - workstation_name_label_->width() / 2, 480);
    login_box_->move(475 - login_box_->width() / 2, 320 - login_box_->height() / 2);
    quit_button_->move(12, h - 248);
    power_off_button_->move(12, h - 218);
    reboot_button_->move(12, h - 188);
    log_off_button_->move(12, h - 158);
    update();
}

void LoginScreen::lay_out_for_visitors(QSize screen, int window_height) {
    const widgets::ScreenScale &s = scale_;
    const int sw = screen.width(), sh = screen.height(), h = window_height;
    visitor_layout_ = true;
    visitor_screen_ = screen;
    visitor_window_height_ = window_height;
    set_plain_ground_under_texts(look_.has_background());
    // The espace's name is centred on the screen.
    show_names(sw - 2 * s(name_margin), workstation_width_);
    staff_prompt_->adjustSize();
    login_box_->move(sw / 2 - login_box_->width() / 2, sh / 2 - login_box_->height() / 2);
    quit_button_->move(s(12), h - s(152));
    power_off_button_->move(s(12), h - s(115));
    reboot_button_->move(s(12), h - s(78));
    log_off_button_->move(s(12), h - s(41));
    welcome_->move(s(25), s(16));
    espace_name_label_->move(sw / 2 - espace_name_label_->width() / 2, s(80));
    staff_prompt_->move(sw / 2 - staff_prompt_->width() / 2, s(128));
    place_memo(screen);
    place_workstation_name(screen);
    place_logo();
    update();
}

void LoginScreen::place_memo(QSize screen) {
    const widgets::ScreenScale &s = scale_;
    const int box_left = login_box_->x();
    int width = s(memo_size.width());
    int left = screen.width() / 2 - login_box_->width() / 2 - width - s(memo_gap);
    // Where the memo would start off the screen, it starts at the margin and wraps in the room left.
    if (left < s(screen_margin)) {
        left = s(screen_margin);
        width = std::max(0, box_left - s(memo_gap) - left);
    }
    message_memo_->setGeometry(left, screen.height() / 2 - message_memo_->height() / 2, width,
                               message_memo_->height());
}

void LoginScreen::place_workstation_name(QSize screen) {
    const widgets::ScreenScale &s = scale_;
    const int sw = screen.width(), sh = screen.height();
    // Right of the power buttons' column, within the screen's margin.
    const int lowest = quit_button_->x() + quit_button_->width() + s(name_margin);
    const int highest = sw - s(name_margin);
    show_names(espace_width_, highest - lowest);
    QLabel *name = workstation_name_label_;
    const int left = sw / 2 - name->width() / 2 + s(400);
    name->move(std::clamp(left, lowest, std::max(lowest, highest - name->width())),
               sh / 2 + name->height() + s(200));
}

void LoginScreen::place_logo() {
    if (look_.logo.isNull()) {
        logo_->hide();
        return;
    }
    const widgets::ScreenScale &s = scale_;
    const int top = espace_name_label_->geometry().bottom() + 1 + s(logo_gap);
    const int bottom = login_box_->y() - s(logo_gap);
    const QSize room(s(memo_size.width()), std::min(bottom - top, s(picture_side)));
    // Too little room between the name and the box: no logo rather than one that overlaps.
    if (room.height() < s(24)) {
        logo_->hide();
        return;
    }
    const QPixmap logo = QPixmap::fromImage(
        look_.logo.scaled(room.boundedTo(look_.logo.size().scaled(room, Qt::KeepAspectRatio)),
                          Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo_->setPixmap(logo);
    logo_->resize(logo.size());
    logo_->move(login_box_->x() + login_box_->width() / 2 - logo.width() / 2, bottom - logo.height());
    logo_->show();
}

void LoginScreen::set_plain_ground_under_texts(bool plain) {
    for (QWidget *text : std::initializer_list<QWidget *>{welcome_, espace_name_label_, staff_prompt_,
                                                          workstation_name_label_, login_box_})
        text->setAutoFillBackground(plain);
}

void LoginScreen::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    if (!visitor_layout_ || !look_.has_background())
        return;
    QPainter painter(this);
    if (look_.background_colour.isValid())
        painter.fillRect(rect(), look_.background_colour);
    if (look_.background_image.isNull())
        return;
    // The image covers the screen, cut evenly where its shape differs.
    if (background_.size() != size()) {
        const QImage covering =
            look_.background_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint cut((covering.width() - width()) / 2, (covering.height() - height()) / 2);
        background_ = QPixmap::fromImage(covering.copy(QRect(cut, size())));
    }
    painter.drawPixmap(0, 0, background_);
}
