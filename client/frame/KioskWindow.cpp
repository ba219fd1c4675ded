#include "client/frame/KioskWindow.h"

#include "platform/MessageBoxes.h"
#include "platform/PowerSaving.h"
#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QWindow>

#include <exception>

namespace {

constexpr char ctrl_q = 17;

Qt::WindowFlags flags_for(WindowMode mode) {
    if (mode == WindowMode::visitor_login)
        return Qt::Window | Qt::FramelessWindowHint;
    // The counter strip: no frame to drag, move, resize or shade it by, above
    // the visitor's display, and never given the keyboard (which stays with
    // the visitor's programs, whatever the strip shows).
    if (mode == WindowMode::counter_strip)
        return Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    // A tool window's title and close box only: a Qt::Tool window would get
    // no taskbar entry and is handled unevenly by window managers.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

} // namespace

KioskWindow::KioskWindow(const platform::ScreenInfo &screen, platform::PowerSaving &power,
                         platform::MessageBoxes &messages, QWidget *parent)
    : QWidget(parent), screen_(screen), power_(power), messages_(messages) {
    setObjectName("logiciel");
    setWindowTitle("Kiolan");
    setGeometry(100, 0, 1261, 728);
    setFont(QFont("MS Sans Serif", 8));

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    background_ = new QFrame(this);
    background_->setObjectName("Fond_principale");
    outer->addWidget(background_, 0, 0);
    // All screens share one cell; only the visible one takes the space.
    stack_ = new QGridLayout(background_);
    stack_->setContentsMargins(0, 0, 0, 0);
}

void KioskWindow::add_screen(QWidget *screen) {
    screen->setParent(background_);
    screen->setAutoFillBackground(true);
    screen->setBackgroundRole(QPalette::Window);
    screen->hide();
    stack_->addWidget(screen, 0, 0);
    screens_ << screen;
}

void KioskWindow::show_screen(QWidget *screen) {
    for (QWidget *other : screens_)
        if (other != screen)
            other->hide();
    screen->show();
    emit screen_changed();
}

void KioskWindow::hide_screens() {
    for (QWidget *screen : screens_)
        screen->hide();
    emit screen_changed();
}

QWidget *KioskWindow::visible_screen() const {
    for (QWidget *screen : screens_)
        if (screen->isVisible())
            return screen;
    return nullptr;
}

void KioskWindow::set_window_mode(WindowMode mode) {
    // Not a mode: the window stays as it is, its frame included.
    if (mode < WindowMode::visitor_login || mode > WindowMode::waiting)
        return;
    const QSize screen = screen_.primary_size();
    const Qt::WindowFlags flags = flags_for(mode);
    // Only the counter strip has a fixed size, which the window manager keeps.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setAttribute(Qt::WA_ShowWithoutActivating, mode == WindowMode::counter_strip);
    if (windowFlags() != flags) {
        const bool visible = isVisible();
        setWindowFlags(flags);
        if (visible)
            show_again();
    }
    switch (mode) {
    case WindowMode::visitor_login:
        move(0, 0);
        resize(screen);
        close_allowed_ = false;
        break;
    case WindowMode::staff:
        resize(950, 600);
        move(screen.width() / 2 - width() / 2, 209);
        close_allowed_ = true;
        break;
    case WindowMode::counter_strip:
        move(screen.width() - 319, 0);
        setFixedSize(319, 200);
        close_allowed_ = false;
        break;
    case WindowMode::waiting:
        resize(900, 400);
        move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
        close_allowed_ = false;
        break;
    }
    mode_ = mode;
    emit window_mode_set(mode);
}

void KioskWindow::set_form_style_normal() {
    if (!(windowFlags() & Qt::WindowStaysOnTopHint) || mode_ == WindowMode::counter_strip)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (visible)
        show_again();
}

// A shown window whose flags change is hidden and shown again. Hidden, it is
// no longer the application's active window, though Qt still takes it for the
// window system's focused one: a window manager that hands it the focus back
// as it maps again (openbox) sends no activation that Qt would see as new, and
// the window would take keys while no control has the focus as far as Qt knows
// (no focus ring, nothing said). Where it had the focus, it is active again.
void KioskWindow::show_again() {
    const bool had_focus = windowHandle() && QGuiApplication::focusWindow() == windowHandle();
    show();
    if (had_focus && !isActiveWindow()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(this);
        QT_WARNING_POP
    }
}

KioskWindow::~KioskWindow() {
    set_busy(false);
}

void KioskWindow::set_busy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void KioskWindow::run_guarded(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &error) {
        messages_.show_error(QString::fromUtf8(error.what()));
    }
}

void KioskWindow::closeEvent(QCloseEvent *event) {
    if (!close_allowed_) {
        event->ignore();
        return;
    }
    // The screen's power saving comes back with the end of the client.
    power_.set_low_power_active(true);
    power_.set_power_off_active(true);
    event->accept();
    QApplication::quit();
}

void KioskWindow::keyPressEvent(QKeyEvent *event) {
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() == ctrl_q) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
