#include "client/sessions/HandOver.h"

#include "client/frame/KioskWindow.h"
#include "client/sessions/StaffScreen.h"
#include "client/workstation/TrayIcon.h"
#include "client/workstation/TrayKeeper.h"
#include "platform/ScreenInfo.h"

HandOver::HandOver(const platform::ScreenInfo &screen, KioskWindow &window, TrayIcon &tray_icon,
                   TrayKeeper &tray_keeper, StaffScreen &staff_screen, QObject *parent)
    : QObject(parent), screen_(screen), window_(window), tray_icon_(tray_icon), tray_keeper_(tray_keeper),
      staff_screen_(staff_screen) {}

void HandOver::withdraw(const QString &hint, bool with_menu) {
    tray_keeper_.start();
    const auto popup = with_menu ? TrayIcon::PopupTrigger::RightButtonRelease : TrayIcon::PopupTrigger::None;
    const auto restore = with_menu ? TrayIcon::RestoreTrigger::DoubleClick : TrayIcon::RestoreTrigger::None;
    tray_icon_.set_popup_trigger(popup);
    tray_icon_.set_restore_trigger(restore);
    tray_icon_.set_hint(hint);
    if (screen_.system_tray_available()) {
        tray_icon_.minimize();
        return;
    }
    // Nowhere to withdraw to: a window sent to the tray would vanish for good.
    window_.set_window_mode(WindowMode::counter_strip);
    window_.setWindowTitle(hint);
    staff_screen_.show_hint(hint, with_menu);
    window_.show_screen(&staff_screen_);
}

void HandOver::come_back() {
    tray_keeper_.stop();
    tray_icon_.restore();
    tray_icon_.set_hint(QString());
    tray_icon_.hide();
    tray_icon_.set_popup_trigger(TrayIcon::PopupTrigger::RightButtonRelease);
    tray_icon_.set_restore_trigger(TrayIcon::RestoreTrigger::DoubleClick);
}
