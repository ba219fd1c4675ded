/*
 * Reports through Qt the primary screen's size and whether a system tray is available.
 */
#include "widgets/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

namespace widgets {

QSize QtScreenInfo::primary_size() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed size of 1024 by 768 is returned.
    return screen ? screen->size() : QSize(1024, 768);
}

bool QtScreenInfo::system_tray_available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace widgets
