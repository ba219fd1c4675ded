/*
 * Installs itself as an application-wide native event filter and adds VisibilityChange to the
 * watched X11 window's event mask. It emits covered whenever the X server reports that window as
 * partly or fully obscured. Only the last window given to watch is checked, and the filter never
 * consumes an event.
 */
#include "platform/StackingWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

xcb_connection_t *x11_connection() {
    // Null when there is no application or it does not run on X11, in which case watch only
    // records the id.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

StackingWatch::StackingWatch(QObject *parent) : QObject(parent) {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

StackingWatch::~StackingWatch() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void StackingWatch::watch(WId window) {
    watched_ = window;
    xcb_connection_t *connection = x11_connection();
    if (!connection || window == 0)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    // Added to the events Qt already asks for on the window.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr),
        &std::free);
    // When the attributes cannot be read, the mask is left as it was and no visibility events
    // arrive for this window.
    if (!attributes)
        return;
    // The existing your_event_mask is kept, because replacing it would drop the events Qt itself
    // selected on the window.
    const uint32_t mask[] = {attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE};
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, mask);
    xcb_flush(connection);
}

bool StackingWatch::nativeEventFilter(const QByteArray &type, void *message, qintptr *) {
    if (type != "xcb_generic_event_t" || watched_ == 0)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client; masking it out lets those count too.
    if ((event->response_type & ~0x80) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *visibility = static_cast<const xcb_visibility_notify_event_t *>(message);
    // Becoming fully visible again is not reported; partly obscured counts as covered.
    if (visibility->window == watched_ && visibility->state != XCB_VISIBILITY_UNOBSCURED)
        emit covered();
    // Always false, so that Qt still handles every event.
    return false;
}

} // namespace platform
