#include "client/login/LoginLayout.h"

#include "client/frame/ScreenControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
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

LoginLayout::LoginLayout(const LoginControls &controls) : c_(controls) {}

void LoginLayout::set_workstation_name(const QString &nom_poste) {
    workstation_name_ = nom_poste;
    show_names(espace_width_, workstation_width_);
}

void LoginLayout::set_espace_name(const QString &nom_espace) {
    espace_name_ = nom_espace;
    show_names(espace_width_, workstation_width_);
}

void LoginLayout::show_names(int espace_width, int workstation_width) {
    espace_width_ = std::max(espace_width, 100);
    workstation_width_ = std::max(workstation_width, 100);
    if (!workstation_name_.isNull())
        show_plain_text(c_.workstation_name, workstation_name_, workstation_width_);
    if (!espace_name_.isNull())
        show_plain_text(c_.espace_name, espace_name_, espace_width_);
}

void LoginLayout::set_scale(const widgets::ScreenScale &scale) {
    scale_ = scale;
    set_fonts(scale);
    set_sizes(scale);
}

void LoginLayout::set_look(const platform::ScreenLook &look) {
    look_ = look;
    background_ = QPixmap();
    if (!look_.logo.isNull())
        c_.logo->setAccessibleName("Logo");
}

void LoginLayout::set_fonts(const widgets::ScreenScale &scale) {
    // The headings are large already: they grow with the screen only, so that
    // larger text leaves them in their places.
    const widgets::ScreenScale headings(scale.factor());
    c_.welcome->setFont(headings.font(c_.welcome->font(), 47));
    c_.espace_name->setFont(headings.font(c_.espace_name->font(), 33));
    c_.staff_prompt->setFont(headings.font(c_.staff_prompt->font(), 24));
    c_.workstation_name->setFont(headings.font(c_.workstation_name->font(), 20));
    c_.login_box->setFont(scale.font(c_.login_box->font(), login_box_pixels));
    // Each control too: a style sheet (the password's) cuts the font's inheritance.
    for (QWidget *control : c_.login_box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setFont(scale.font(control->font(), login_box_pixels));
    c_.message_memo->setFont(scale.font(c_.message_memo->font(), login_box_pixels));
    for (QPushButton *button : c_.power_buttons)
        button->setFont(scale.font(button->font(), power_button_pixels));
    for (QLabel *label : {c_.welcome, c_.staff_prompt})
        label->adjustSize();
}

void LoginLayout::set_sizes(const widgets::ScreenScale &scale) {
    c_.login_box->resize(scale(login_box_size));
    lay_out_login_box(scale);
    c_.message_memo->resize(scale(memo_size));
    for (QLabel *picture :
         c_.screen->findChildren<QLabel *>(QRegularExpression("^Identification_(image_)?logo")))
        picture->resize(scale(QSize(picture_side, picture_side)));
    const int padding = 2 * c_.screen->style()->pixelMetric(QStyle::PM_ButtonMargin);
    for (QPushButton *button : c_.power_buttons) {
        // Never narrower than the caption: a larger text widens the button.
        const QSize caption(button->fontMetrics().horizontalAdvance(button->text()) + padding,
                            button->fontMetrics().height() + padding / 2);
        button->resize(scale(power_button_size).expandedTo(caption));
    }
}

void LoginLayout::lay_out_login_box(const widgets::ScreenScale &scale) {
    const struct {
        QWidget *control;
        QRect design;
    } places[] = {
        {caption_of(c_.login_edit), {24, 32, 177, 22}},    {c_.login_edit, {24, 56, 177, 30}},
        {caption_of(c_.password_edit), {24, 96, 177, 22}}, {c_.password_edit, {24, 120, 177, 30}},
        {c_.connect_button, {24, 170, 177, 40}},           {c_.registration_button, {24, 224, 177, 40}},
    };
    for (const auto &place : places)
        place.control->setGeometry(scale(place.design));
}

void LoginLayout::lay_out_again() {
    if (visitor_layout_)
        lay_out_for_visitors(visitor_screen_, visitor_window_height_);
}

void LoginLayout::lay_out_for_staff(int window_height) {
    visitor_layout_ = false;
    c_.logo->hide();
    set_plain_ground_under_texts(false);
    // The espace's name is centred at 475, the workstation's at 575.
    show_names(950 - 2 * name_margin, 2 * (950 - 575 - name_margin));
    c_.staff_prompt->adjustSize();
    c_.welcome->move(25, 16);
    c_.espace_name->move(475 - c_.espace_name->width() / 2, 80);
    c_.staff_prompt->move(475 - c_.staff_prompt->width() / 2, 128);
    c_.workstation_name->move(575 - c_.workstation_name->width() / 2, 480);
    c_.login_box->move(475 - c_.login_box->width() / 2, 320 - c_.login_box->height() / 2);
    // 30 pixels apart, the lowest 158 above the window's bottom.
    for (std::size_t i = 0; i < c_.power_buttons.size(); ++i)
        c_.power_buttons[i]->move(12, window_height - 248 + 30 * static_cast<int>(i));
    c_.screen->update();
}

void LoginLayout::lay_out_for_visitors(QSize screen, int window_height) {
    const widgets::ScreenScale &s = scale_;
    const int sw = screen.width(), sh = screen.height();
    visitor_layout_ = true;
    visitor_screen_ = screen;
    visitor_window_height_ = window_height;
    set_plain_ground_under_texts(look_.has_background());
    // The espace's name is centred on the screen.
    show_names(sw - 2 * s(name_margin), workstation_width_);
    c_.staff_prompt->adjustSize();
    c_.login_box->move(sw / 2 - c_.login_box->width() / 2, sh / 2 - c_.login_box->height() / 2);
    // 37 pixels apart, the lowest 41 above the window's bottom.
    for (std::size_t i = 0; i < c_.power_buttons.size(); ++i)
        c_.power_buttons[i]->move(s(12), window_height - s(152 - 37 * static_cast<int>(i)));
    c_.welcome->move(s(25), s(16));
    c_.espace_name->move(sw / 2 - c_.espace_name->width() / 2, s(80));
    c_.staff_prompt->move(sw / 2 - c_.staff_prompt->width() / 2, s(128));
    place_memo(screen);
    place_workstation_name(screen);
    place_logo();
    c_.screen->update();
}

void LoginLayout::place_memo(QSize screen) {
    const widgets::ScreenScale &s = scale_;
    const int box_left = c_.login_box->x();
    int width = s(memo_size.width());
    int left = screen.width() / 2 - c_.login_box->width() / 2 - width - s(memo_gap);
    // Where the memo would start off the screen, it starts at the margin and wraps in the room left.
    if (left < s(screen_margin)) {
        left = s(screen_margin);
        width = std::max(0, box_left - s(memo_gap) - left);
    }
    c_.message_memo->setGeometry(left, screen.height() / 2 - c_.message_memo->height() / 2, width,
                                 c_.message_memo->height());
}

void LoginLayout::place_workstation_name(QSize screen) {
    const widgets::ScreenScale &s = scale_;
    const int sw = screen.width(), sh = screen.height();
    // Right of the power buttons' column, within the screen's margin.
    const QPushButton *quit = c_.power_buttons.front();
    const int lowest = quit->x() + quit->width() + s(name_margin);
    const int highest = sw - s(name_margin);
    show_names(espace_width_, highest - lowest);
    QLabel *name = c_.workstation_name;
    const int left = sw / 2 - name->width() / 2 + s(400);
    name->move(std::clamp(left, lowest, std::max(lowest, highest - name->width())),
               sh / 2 + name->height() + s(200));
}

void LoginLayout::place_logo() {
    QLabel *logo_label = c_.logo;
    if (look_.logo.isNull()) {
        logo_label->hide();
        return;
    }
    const widgets::ScreenScale &s = scale_;
    const int top = c_.espace_name->geometry().bottom() + 1 + s(logo_gap);
    const int bottom = c_.login_box->y() - s(logo_gap);
    const QSize room(s(memo_size.width()), std::min(bottom - top, s(picture_side)));
    // Too little room between the name and the box: no logo rather than one that overlaps.
    if (room.height() < s(24)) {
        logo_label->hide();
        return;
    }
    const QPixmap logo = QPixmap::fromImage(
        look_.logo.scaled(room.boundedTo(look_.logo.size().scaled(room, Qt::KeepAspectRatio)),
                          Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo_label->setPixmap(logo);
    logo_label->resize(logo.size());
    logo_label->move(c_.login_box->x() + c_.login_box->width() / 2 - logo.width() / 2,
                     bottom - logo.height());
    logo_label->show();
}

void LoginLayout::set_plain_ground_under_texts(bool plain) {
    for (QWidget *text : std::initializer_list<QWidget *>{c_.welcome, c_.espace_name, c_.staff_prompt,
                                                          c_.workstation_name, c_.login_box})
        text->setAutoFillBackground(plain);
}

void LoginLayout::paint_background(QPainter &painter) {
    if (!visitor_layout_ || !look_.has_background())
        return;
    const QSize size = c_.screen->size();
    if (look_.background_colour.isValid())
        painter.fillRect(c_.screen->rect(), look_.background_colour);
    if (look_.background_image.isNull())
        return;
    // The image covers the screen, cut evenly where its shape differs.
    if (background_.size() != size) {
        const QImage covering =
            look_.background_image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint cut((covering.width() - size.width()) / 2, (covering.height() - size.height()) / 2);
        background_ = QPixmap::fromImage(covering.copy(QRect(cut, size)));
    }
    painter.drawPixmap(0, 0, background_);
}
