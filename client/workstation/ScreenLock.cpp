#include "client/workstation/ScreenLock.h"

#include "client/frame/KioskWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace {

// Well within the two seconds a person waits for the login to answer keys.
constexpr std::chrono::milliseconds keyboard_retry_interval{250};

} // namespace

ScreenLock::ScreenLock(KioskWindow &window, std::vector<QWidget *> locked_screens, QObject *parent)
    : QObject(parent), window_(window), locked_screens_(std::move(locked_screens)) {
    keyboard_retry_.setObjectName("keyboard_grab_retry");
    keyboard_retry_.setInterval(keyboard_retry_interval);
    connect(&keyboard_retry_, &QTimer::timeout, this, &ScreenLock::take_keyboard);
    connect(&window_, &KioskWindow::window_mode_set, this, &ScreenLock::update);
    connect(&window_, &KioskWindow::screen_changed, this, &ScreenLock::update);
    window_.installEventFilter(this);
    // Screens plugged in or out while locked are covered or uncovered at once.
    const auto screens_changed = [this] {
        if (locked_)
            cover_other_screens();
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screens_changed);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screens_changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, screens_changed);
}

ScreenLock::~ScreenLock() {
    release();
}

bool ScreenLock::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &window_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)
            // After the change has taken effect: a grab asked for by a window not yet mapped fails.
            QTimer::singleShot(0, this, &ScreenLock::update);
    }
    return QObject::eventFilter(watched, event);
}

bool ScreenLock::login_is_up() const {
    const bool locked_screen = std::find(locked_screens_.begin(), locked_screens_.end(),
                                         window_.visible_screen()) != locked_screens_.end();
    return window_.window_mode() == WindowMode::visitor_login && locked_screen && window_.isVisible() &&
           !window_.isMinimized();
}

void ScreenLock::update() {
    if (login_is_up())
        lock();
    else
        release();
}

void ScreenLock::lock() {
    if (!locked_) {
        locked_ = true;
        cover_other_screens();
    }
    take_keyboard();
    if (!keyboard_retry_.isActive())
        keyboard_retry_.start();
}

void ScreenLock::take_keyboard() {
    QWindow *handle = window_.windowHandle();
    if (!locked_ || !handle)
        return;
    if (!keyboard_held_) {
        // Keys typed before the grab holds go to the focused window: the
        // login, or the message box it shows.
        QWidget *front = QApplication::activeModalWidget();
        if (!front)
            front = &window_;
        front->raise();
        front->activateWindow();
    }
    // The window system's grab, not QWidget::grabKeyboard(), which would send
    // every key to the window itself instead of the login's fields. Asking
    // again while it holds changes nothing; a grab given back meanwhile (a
    // closing menu of the client, an unmapped window) comes back.
    keyboard_held_ = handle->setKeyboardGrabEnabled(true);
}

void ScreenLock::release() {
    keyboard_retry_.stop();
    if (!locked_)
        return;
    locked_ = false;
    covers_.clear();
    if (keyboard_held_ && window_.windowHandle())
        window_.windowHandle()->setKeyboardGrabEnabled(false);
    keyboard_held_ = false;
}

void ScreenLock::cover_other_screens() {
    covers_.clear();
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen == primary)
            continue;
        auto cover = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        cover->setObjectName("screen_cover");
        cover->setWindowTitle("Kiolan");
        cover->setAttribute(Qt::WA_ShowWithoutActivating);
        cover->setPalette(window_.palette());
        cover->setAutoFillBackground(true);
        cover->setScreen(screen);
        cover->setGeometry(screen->geometry());
        cover->show();
        covers_.push_back(std::move(cover));
    }
}
