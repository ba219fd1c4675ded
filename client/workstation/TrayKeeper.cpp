/*
 * Each tick of the duty shows the tray icon again when it is hidden.
 */
#include "client/workstation/TrayKeeper.h"

#include "client/workstation/TrayIcon.h"

TrayKeeper::TrayKeeper(TrayIcon &icon, QObject *parent) : Duty("Timer4", 10000, parent), icon_(icon) {}

void TrayKeeper::tick() {
    if (!icon_.is_shown())
        icon_.show();
}
