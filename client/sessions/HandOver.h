#pragma once

#include <QObject>
#include <QString>

class KioskWindow;
class StaffScreen;
class TrayIcon;
class TrayKeeper;

namespace platform {
class ScreenInfo;
}

// The window withdrawing while staff or a workshop use the workstation, and
// coming back after. With a notification area the window goes to the tray,
// whose icon the keeper shows and whose tooltip says who has the workstation;
// without one, the window becomes a small window titled with that text.
class HandOver : public QObject {
    Q_OBJECT

public:
    HandOver(const platform::ScreenInfo &screen, KioskWindow &window, TrayIcon &tray_icon,
             TrayKeeper &tray_keeper, StaffScreen &staff_screen, QObject *parent = nullptr);

    // with_menu: whether the icon (or the small window) leads back through the menu.
    void withdraw(const QString &hint, bool with_menu);
    void come_back();

private:
    const platform::ScreenInfo &screen_;
    KioskWindow &window_;
    TrayIcon &tray_icon_;
    TrayKeeper &tray_keeper_;
    StaffScreen &staff_screen_;
};
