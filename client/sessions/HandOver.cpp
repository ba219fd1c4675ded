/*
 * Moves the workstation's window aside for staff or a workshop and back again. withdraw() first
 * sets the tray icon's triggers and tooltip, then sends the window to the tray, or without a tray
 * shows the staff screen's hint. come_back() restores the icon and resets its triggers.
 */
#include "client/sessions/HandOver.h"

#include "client/frame/ModeKeeper.h"
#include "client/sessions/StaffScreen.h"
#include "client/workstation/TrayIcon.h"
#include "platform/ScreenInfo.h"

HandOver::HandOver(const platform::ScreenInfo &screen, ModeKeeper &modes, TrayIcon &tray_icon,
                   StaffScreen &staff_screen, QObject *parent)
    : QObject(parent), screen_(screen), modes_(modes), tray_icon_(tray_icon), staff_screen_(staff_screen) {}

// Without the menu, neither right-click nor double-click on the icon does anything.
void HandOver::withdraw(Mode mode, bool with_menu) {
    const QString hint = QString::fromUtf8(mode_row(mode).title);
    const auto popup = with_menu ? TrayIcon::PopupTrigger::RightButtonRelease : TrayIcon::PopupTrigger::None;
    const auto restore = with_menu ? TrayIcon::RestoreTrigger::DoubleClick : TrayIcon::RestoreTrigger::None;
    tray_icon_.set_popup_trigger(popup);
    tray_icon_.set_restore_trigger(restore);
    tray_icon_.set_hint(hint);
    // Triggers and hint are set before either branch, so both branches show the same text.
    if (screen_.system_tray_available()) {
        modes_.withdraw(mode);
        tray_icon_.minimize();
        return;
    }
    // Nowhere to withdraw to: a window sent to the tray would vanish for good.
    staff_screen_.show_hint(hint, with_menu);
    modes_.enter(mode);
}

// The hint is emptied and the triggers reset to right-click menu and double-click restore.
void HandOver::come_back() {
    tray_icon_.restore();
    tray_icon_.set_hint(QString());
    tray_icon_.hide();
    tray_icon_.set_popup_trigger(TrayIcon::PopupTrigger::RightButtonRelease);
    tray_icon_.set_restore_trigger(TrayIcon::RestoreTrigger::DoubleClick);
}
