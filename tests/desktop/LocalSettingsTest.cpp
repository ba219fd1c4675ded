/*
 * LocalSettings::load reads kiolan.ini from the test's working folder. Without the file it gives
 * no shell and the systemd power commands. With the file, shell_processes is split at commas into
 * trimmed names, while the commands are kept whole, commas included. An empty reboot_command stays
 * empty, and a key the file leaves out keeps its default.
 */
#include "platform/LocalSettings.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DesktopSettingsTest, AbsentKeysGiveNoShellAndTheSystemdPowerCommands) {
    WorkingFolder folder;
    const auto settings = platform::LocalSettings::load();
    EXPECT_TRUE(settings.desktop_shell_processes.isEmpty());
    EXPECT_TRUE(settings.desktop_shell_start_command.isEmpty());
    EXPECT_EQ(settings.power_off_command, "systemctl poweroff");
    EXPECT_EQ(settings.reboot_command, "systemctl reboot");
    EXPECT_EQ(settings.log_off_command, "loginctl terminate-session ${XDG_SESSION_ID:-self}");
}

TEST(DesktopSettingsTest, TheIniFileNamesTheShellAndItsCommands) {
    WorkingFolder folder;
    QFile ini(folder.file("kiolan.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The [power] section omits log_off_command, so that value must stay the default.
    ini.write("[desktop]\n"
              "shell_processes=xfce4-panel, xfdesktop\n"
              "shell_start_command=xfce4-panel & xfdesktop &\n"
              "[power]\n"
              "power_off_command=/usr/local/bin/halt-poste --now, --force\n"
              "reboot_command=\n");
    ini.close();
    const auto settings = platform::LocalSettings::load();
    // ", " separates the two names, and the space does not reach either one.
    EXPECT_EQ(settings.desktop_shell_processes, QStringList({"xfce4-panel", "xfdesktop"}));
    EXPECT_EQ(settings.desktop_shell_start_command, "xfce4-panel & xfdesktop &");
    EXPECT_EQ(settings.power_off_command, "/usr/local/bin/halt-poste --now, --force");
    EXPECT_EQ(settings.reboot_command, "");
    EXPECT_EQ(settings.log_off_command, "loginctl terminate-session ${XDG_SESSION_ID:-self}");
}

} // namespace
