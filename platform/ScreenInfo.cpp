/*
 * Reports the primary screen's size in pixels, or 1024×768 when Qt has no primary screen.
 */
#include "platform/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QSize QtScreenInfo::primary_size() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1024, 768);
}

} // namespace platform
