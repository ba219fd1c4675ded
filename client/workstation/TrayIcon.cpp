/*
 * Moves the client's window into the notification area and back. When the window is minimized
 * while the icon shows, the event filter hides it; a double click or the menu's show entry
 * restores it, and the other two entries go out as signals. in_tray_ marks a hide the class made
 * itself, so the filter does not repeat it.
 */
#include "client/workstation/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStyle>
#include <QWidget>

TrayIcon::TrayIcon(QWidget *window)
    : QObject(window), icon_(new QSystemTrayIcon(this)), menu_(new QMenu(window)), window_(window) {
    setObjectName("tray");
    icon_->setObjectName("TrayIcon1");
    menu_->setObjectName("PopupMenu1");
    QAction *settings = menu_->addAction("Paramètres");
    settings->setObjectName("Paramtres1");
    QAction *log_out = menu_->addAction("Déconnexion");
    log_out->setObjectName("Deconnexion1");
    // Not every notification area passes double clicks on: the menu leads back too.
    QAction *show_window = menu_->addAction("Afficher Kiolan");
    show_window->setObjectName("tray_restore");
    connect(settings, &QAction::triggered, this, &TrayIcon::settings_requested);
    connect(log_out, &QAction::triggered, this, &TrayIcon::log_out_requested);
    connect(show_window, &QAction::triggered, this, &TrayIcon::restore);
    // No icon of its own: the application's, else a stock one, since an icon
    // without a picture cannot be shown.
    const QIcon picture = QApplication::windowIcon();
    icon_->setIcon(picture.isNull() ? window_->style()->standardIcon(QStyle::SP_ComputerIcon) : picture);
    icon_->setToolTip(QString());
    icon_->setContextMenu(menu_);
    icon_->hide();
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::on_activated);
    window_->installEventFilter(this);
}

void TrayIcon::minimize() {
    in_tray_ = true;
    window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
    window_->hide();
}

void TrayIcon::restore() {
    in_tray_ = false;
    // The minimized flag is cleared before showing, so the window comes back at its normal size
    // rather than still minimized.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TrayIcon::show() {
    icon_->show();
}

void TrayIcon::hide() {
    icon_->hide();
}

bool TrayIcon::is_shown() const {
    return icon_->isVisible();
}

void TrayIcon::set_hint(const QString &hint) {
    // A longer hint is ignored, leaving the previous one in place instead of a shortened one.
    if (hint.size() <= max_hint_length)
        icon_->setToolTip(hint);
}

QString TrayIcon::hint() const {
    return icon_->toolTip();
}

void TrayIcon::set_popup_trigger(PopupTrigger trigger) {
    // None takes the menu off the icon; any other trigger puts the same menu back.
    icon_->setContextMenu(trigger == PopupTrigger::None ? nullptr : menu_);
}

void TrayIcon::set_restore_trigger(RestoreTrigger trigger) {
    restore_trigger_ = trigger;
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event) {
    // Hidden once the state change is over: hiding the window in the middle of
    // it is undone by some window systems.
    if (watched == window_ && event->type() == QEvent::WindowStateChange && !in_tray_ && is_shown() &&
        window_->isMinimized())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the queued call runs: if the window was restored or already
                // put in the tray meanwhile, nothing is done.
                if (!in_tray_ && window_->isMinimized())
                    minimize();
            },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void TrayIcon::on_activated(QSystemTrayIcon::ActivationReason reason) {
    // Single and context clicks do nothing here; only a double click, with that trigger chosen,
    // restores.
    if (reason == QSystemTrayIcon::DoubleClick && restore_trigger_ == RestoreTrigger::DoubleClick)
        restore();
}
