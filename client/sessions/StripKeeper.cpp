/*
 * While the kiosk window shows the counter strip, this puts the window back in the place it had
 * when that mode was set. Entering counter-strip mode records the geometry in place_ and starts
 * the stacking watch on the window's native id. The event filter then turns moves, resizes, hides
 * and state changes into one deferred put_back. A covered signal only raises the window.
 */
#include "client/sessions/StripKeeper.h"

#include "client/frame/KioskWindow.h"
#include "client/sessions/CounterStrip.h"
#include "platform/StackingWatch.h"

#include <QEvent>
#include <QTimer>

StripKeeper::StripKeeper(KioskWindow &window, CounterStrip &strip, QObject *parent)
    : QObject(parent), window_(window), strip_(strip), stacking_(new platform::StackingWatch(this)) {
    window_.installEventFilter(this);
    connect(&window_, &KioskWindow::window_mode_set, this, [this](WindowMode mode) {
        if (mode != WindowMode::counter_strip)
            return;
        // Until this runs, place_ is an invalid rectangle, so keeping() stays false and nothing is
        // ever put back.
        place_ = window_.geometry();
        stacking_->watch(window_.winId());
    });
    connect(stacking_, &platform::StackingWatch::covered, this, [this] {
        if (keeping())
            window_.raise();
    });
}

bool StripKeeper::keeping() const {
    return window_.window_mode() == WindowMode::counter_strip && !strip_.isHidden() && place_.isValid();
}

bool StripKeeper::moved() const {
    return window_.geometry() != place_ || window_.isHidden() ||
           (window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool StripKeeper::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &window_ && keeping()) {
        switch (event->type()) {
        case QEvent::Show:
            // A window made anew by the window system is watched anew.
            stacking_->watch(window_.winId());
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            put_back_soon();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Once the event that moved it is over, and once for a burst of them.
void StripKeeper::put_back_soon() {
    // Events that arrive before the zero-delay timer fires share one put_back, rather than each
    // queuing its own.
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        put_back();
    });
}

void StripKeeper::put_back() {
    if (!keeping() || !moved())
        return;
    // The state is cleared first so that a minimised or maximised window actually takes the stored
    // geometry.
    window_.setWindowState(Qt::WindowNoState);
    window_.setGeometry(place_);
    window_.show();
    window_.raise();
}
