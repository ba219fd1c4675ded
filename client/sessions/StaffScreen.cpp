/*
 * Builds a small frame that stands in for a menu. A plain-text hint sits above two side-by-side
 * buttons, and their clicks are forwarded unchanged as the settings_requested and
 * log_out_requested signals.
 */
#include "client/sessions/StaffScreen.h"

#include <QLabel>
#include <QPushButton>

StaffScreen::StaffScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("staff_screen");
    hint_ = new QLabel(this);
    hint_->setObjectName("staff_screen_hint");
    hint_->setTextFormat(Qt::PlainText);
    hint_->setGeometry(16, 24, 287, 32);
    hint_->setAlignment(Qt::AlignCenter);
    settings_ = new QPushButton("Paramètres", this);
    settings_->setObjectName("staff_screen_parametres");
    settings_->setGeometry(16, 90, 135, 40);
    log_out_ = new QPushButton("Déconnexion", this);
    log_out_->setObjectName("staff_screen_deconnexion");
    log_out_->setGeometry(168, 90, 135, 40);
    connect(settings_, &QPushButton::clicked, this, &StaffScreen::settings_requested);
    connect(log_out_, &QPushButton::clicked, this, &StaffScreen::log_out_requested);
}

// Both buttons share one visibility flag, so the menu is either whole or absent.
void StaffScreen::show_hint(const QString &hint, bool with_menu) {
    hint_->setText(hint);
    settings_->setVisible(with_menu);
    log_out_->setVisible(with_menu);
}
