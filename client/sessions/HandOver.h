#pragma once

#include "client/frame/WorkstationMode.h"

#include <QObject>
#include <QString>

class ModeKeeper;
class StaffScreen;
class TrayIcon;

namespace platform {
class ScreenInfo;
}

// The window withdrawing while staff or a workshop use the workstation, and
// coming back after. With a notification area the window goes to the tray,
// whose icon (kept by the mode's tray keeper) says in its tooltip who has the
// workstation; without one, the window becomes a small window titled with that
// text.
class HandOver : public QObject {
    Q_OBJECT

public:
    HandOver(const platform::ScreenInfo &screen, ModeKeeper &modes, TrayIcon &tray_icon,
             StaffScreen &staff_screen, QObject *parent = nullptr);

    // mode: the staff session or the workshop, whose title says who has the
    // workstation. with_menu: whether the icon (or the small window) leads
    // back through the menu.
    void withdraw(Mode mode, bool with_menu);
    void come_back();

private:
    const platform::ScreenInfo &screen_;
    ModeKeeper &modes_;
    TrayIcon &tray_icon_;
    StaffScreen &staff_screen_;
};
