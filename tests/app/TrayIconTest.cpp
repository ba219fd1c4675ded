/*
 * Tests the tray icon part of the kiosk window through the Qt objects it owns. SetUp finds the
 * QSystemTrayIcon and its QMenu by object name in the kiosk's window and stops the test if either
 * is missing. The tests then drive them the way the desktop would: they emit the icon's activated
 * signal or trigger the menu's actions. They check the window's visibility, its minimised state
 * and window_in_tray(). The TrayKeeper's tick and the hint's length limit are checked through the
 * same fixture.
 */
#include "client/workstation/TrayIcon.h"
#include "client/frame/KioskWindow.h"
#include "client/workstation/TrayKeeper.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {

class TrayIconTest : public KioskFixture {
protected:
    // The base SetUp runs first because kiosk is dereferenced on the next line.
    void SetUp() override {
        KioskFixture::SetUp();
        tray = &part_of<TrayIcon>(*kiosk);
        icon = kiosk->window().findChild<QSystemTrayIcon *>("TrayIcon1");
        menu = kiosk->window().findChild<QMenu *>("PopupMenu1");
        // ASSERT_NE ends the test here, so the tests never dereference a null icon or menu.
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(menu, nullptr);
    }

    // Emits the icon's own activated signal, as a double click in the notification area would, so
    // no real tray or mouse event is needed.
    void double_click() { emit icon->activated(QSystemTrayIcon::DoubleClick); }
    QWidget &window() { return kiosk->window(); }

    TrayIcon *tray = nullptr;
    QSystemTrayIcon *icon = nullptr;
    QMenu *menu = nullptr;
};

TEST_F(TrayIconTest, StartsHiddenWithoutHintWithItsMenuAndItsDoubleClick) {
    EXPECT_FALSE(tray->is_shown());
    EXPECT_EQ(tray->hint(), "");
    EXPECT_EQ(icon->contextMenu(), menu);
    EXPECT_FALSE(icon->icon().isNull());
    // The icon is still hidden here, yet after minimising and a double click the window is not
    // left in the tray.
    tray->minimize();
    double_click();
    EXPECT_FALSE(tray->window_in_tray());
}

TEST_F(TrayIconTest, TheMenuItemsAskForTheSettingsAndTheLogOutAndBringTheWindowBack) {
    auto *settings = menu->findChild<QAction *>("Paramtres1");
    auto *log_out = menu->findChild<QAction *>("Deconnexion1");
    auto *show_window = menu->findChild<QAction *>("tray_restore");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(log_out, nullptr);
    ASSERT_NE(show_window, nullptr);
    // Compares the whole list, so the order settings, log-out, restore is checked as well as the
    // membership.
    EXPECT_EQ(menu->actions(), QList<QAction *>({settings, log_out, show_window}));
    EXPECT_EQ(settings->text(), "Paramètres");
    EXPECT_EQ(log_out->text(), "Déconnexion");
    QSignalSpy settings_requested(tray, &TrayIcon::settings_requested);
    QSignalSpy log_out_requested(tray, &TrayIcon::log_out_requested);

    settings->trigger();
    EXPECT_EQ(settings_requested.size(), 1);
    EXPECT_EQ(log_out_requested.size(), 0);
    log_out->trigger();
    EXPECT_EQ(settings_requested.size(), 1);
    EXPECT_EQ(log_out_requested.size(), 1);

    // Where the notification area passes no double click on, the menu leads back.
    tray->minimize();
    show_window->trigger();
    EXPECT_FALSE(tray->window_in_tray());
}

TEST_F(TrayIconTest, TheKeeperShowsTheIconAgainWheneverItIsHidden) {
    // 10000 ms is a ten-second period; the test calls tick() directly instead of waiting for it.
    EXPECT_EQ(timer("Timer4")->interval(), 10000);
    part_of<TrayKeeper>(*kiosk).tick();
    EXPECT_TRUE(tray->is_shown());
    tray->hide();
    part_of<TrayKeeper>(*kiosk).tick();
    EXPECT_TRUE(icon->isVisible());
}

TEST_F(TrayIconTest, AHintOfAtMost63CharactersIsTakenALongerOneIgnored) {
    tray->set_hint("Kiolan Animateur");
    EXPECT_EQ(icon->toolTip(), "Kiolan Animateur");
    // 63 copies of a non-ASCII character take 126 bytes in UTF-8 and are still accepted, so the
    // limit counts QString characters, not encoded bytes.
    const QString longest(63, QChar(u'é'));
    tray->set_hint(longest);
    EXPECT_EQ(tray->hint(), longest);
    // 64 characters is one past the limit: the hint keeps its previous 63-character value rather
    // than being cut.
    tray->set_hint(QString(64, 'x'));
    EXPECT_EQ(tray->hint(), longest);
    tray->set_hint("");
    EXPECT_EQ(tray->hint(), "");
}

TEST_F(TrayIconTest, MinimiseTakesTheWindowOffScreenAndTaskbarAndADoubleClickBringsItBack) {
    tray->minimize();
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(window().isMinimized());
    EXPECT_TRUE(tray->window_in_tray());

    double_click();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(window().isMinimized());
    EXPECT_FALSE(tray->window_in_tray());
}

TEST_F(TrayIconTest, WithBothTriggersOffTheIconLeadsNowhere) {
    tray->show();
    tray->minimize();
    tray->set_popup_trigger(TrayIcon::PopupTrigger::None);
    tray->set_restore_trigger(TrayIcon::RestoreTrigger::None);
    // With the popup trigger set to None, the context menu is detached; setting RightButtonRelease
    // attaches the same menu object again.
    EXPECT_EQ(icon->contextMenu(), nullptr);
    double_click();
    EXPECT_FALSE(window().isVisible());

    tray->set_popup_trigger(TrayIcon::PopupTrigger::RightButtonRelease);
    tray->set_restore_trigger(TrayIcon::RestoreTrigger::DoubleClick);
    EXPECT_EQ(icon->contextMenu(), menu);
    double_click();
    EXPECT_TRUE(window().isVisible());
}

TEST_F(TrayIconTest, WhileTheIconIsShownMinimisingTheWindowSendsItToTheTray) {
    tray->show();
    window().setWindowState(Qt::WindowMinimized);
    // The window hides in reaction to the state change, not at once, so QTRY_VERIFY runs the event
    // loop until this holds or its timeout passes.
    QTRY_VERIFY(!window().isVisible());
    EXPECT_TRUE(tray->window_in_tray());
}

TEST_F(TrayIconTest, WithoutTheIconMinimisingTheWindowKeepsItsTaskbarButton) {
    window().setWindowState(Qt::WindowMinimized);
    // Runs queued events so that any reaction to the minimise has happened before the window is
    // checked for still being visible.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(tray->window_in_tray());
}

} // namespace
