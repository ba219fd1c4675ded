/*
 * Tests the power buttons of the login screen: their captions, sizes, position, parent and tab
 * order. Each button must run its configured command once through the fake command interpreter,
 * then close the kiosk window, even when the command fails or is empty. One test swaps in the real
 * shell interpreter to see a command run and waited for. The last test checks that interpreter's
 * exit statuses.
 */
#include "client/login/PowerActions.h"
#include "client/frame/KioskWindow.h"
#include "client/login/LoginScreen.h"
#include "platform/CommandInterpreter.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

namespace {

class PowerButtonsTest : public KioskFixture {
protected:
    void SetUp() override {
        KioskFixture::SetUp();
        // The login screen is made the shown screen first, so the buttons revealed next are really
        // visible.
        kiosk->window().show_screen(&part_of<LoginScreen>(*kiosk));
        // What the key chord of the login field does before any of them can be clicked.
        part_of<LoginScreen>(*kiosk).show_power_buttons();
    }

    QPushButton *button(const char *name) { return login_control<QPushButton>(name); }
};

TEST_F(PowerButtonsTest, CaptionsSizesAndTabOrder) {
    struct Expected {
        const char *name;
        const char *caption;
    };
    for (const Expected &e : {Expected{"Identification_bouton_quitter_logiciel", "Arrêter le logiciel"},
                              Expected{"Identification_bouton_arret_poste", "Arrêter l'ordinateur"},
                              Expected{"Identification_bouton_redemarrer_poste", "Redémarrer l'ordinateur"},
                              Expected{"Identification_bouton_fermer_session", "Fermer la session"}}) {
        const QPushButton *b = button(e.name);
        EXPECT_EQ(b->text(), QString(e.caption)) << e.name;
        // 129 x 25, wider where the caption needs it: no caption is cut.
        EXPECT_EQ(b->height(), 25) << e.name;
        // The height is fixed at 25; the width only has a floor of 129.
        EXPECT_GE(b->width(), 129) << e.name;
        // The caption must be more than 8 pixels narrower than the button, leaving room for its
        // frame. A 129-pixel button holds a caption of at most 120 pixels.
        EXPECT_LT(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8) << e.name;
        EXPECT_EQ(b->x(), 12) << e.name;
        EXPECT_EQ(b->parentWidget(), &part_of<LoginScreen>(*kiosk)) << e.name;
        EXPECT_TRUE(b->isVisible()) << e.name;
    }
    // Tab goes from "fermer session" to "quitter", then "arret", then "redemarrer".
    EXPECT_EQ(button("Identification_bouton_fermer_session")->nextInFocusChain(),
              button("Identification_bouton_quitter_logiciel"));
    EXPECT_EQ(button("Identification_bouton_quitter_logiciel")->nextInFocusChain(),
              button("Identification_bouton_arret_poste"));
    EXPECT_EQ(button("Identification_bouton_arret_poste")->nextInFocusChain(),
              button("Identification_bouton_redemarrer_poste"));
}

struct PowerCase {
    const char *label;
    const char *button;
    const char *command;
};

void PrintTo(const PowerCase &c, std::ostream *os) {
    *os << c.label;
}

class PowerCommandTest : public PowerButtonsTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerCommandTest, RunsItsCommandOnceThenClosesTheWindow) {
    const PowerCase c = GetParam();
    // A shell is configured but not running: the power buttons do not start it.
    fake.platform().settings.desktop_shell_processes = {"explorer.exe"};
    fake.platform().settings.desktop_shell_start_command = "start-the-shell";

    button(c.button)->click();
    // While the command runs the window shows that it waits and no button can send another.
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::BusyCursor);
    for (const char *name :
         {"Identification_bouton_quitter_logiciel", "Identification_bouton_arret_poste",
          "Identification_bouton_redemarrer_poste", "Identification_bouton_fermer_session"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    // The second click meets a disabled button. The window is still shown, because closing waits
    // for the command to finish during settle.
    button(c.button)->click();
    EXPECT_TRUE(kiosk->window().isVisible());
    settle();

    EXPECT_EQ(fake.commands.commands, QStringList{c.command});
    EXPECT_TRUE(kiosk->window().close_allowed());
    EXPECT_FALSE(kiosk->window().isVisible());
    // After the command, the busy cursor is removed and the button works again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(button(c.button)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    LinuxDefaults, PowerCommandTest,
    ::testing::Values(PowerCase{"power off", "Identification_bouton_arret_poste", "systemctl poweroff"},
                      PowerCase{"reboot", "Identification_bouton_redemarrer_poste", "systemctl reboot"},
                      PowerCase{"log off", "Identification_bouton_fermer_session",
                                "loginctl terminate-session ${XDG_SESSION_ID:-self}"}),
    CaseLabelName());

TEST_F(PowerButtonsTest, AFailedCommandStillClosesTheWindow) {
    // Exit status 1: the reboot command fails, but the window must close anyway.
    fake.commands.exit_status = 1;
    button("Identification_bouton_redemarrer_poste")->click();
    settle();
    EXPECT_EQ(fake.commands.commands, QStringList{"systemctl reboot"});
    EXPECT_FALSE(kiosk->window().isVisible());
}

TEST_F(PowerButtonsTest, AnEmptyCommandClosesTheWindowWithoutRunningAnything) {
    // With an empty log-off command, nothing reaches the interpreter, yet the window closes.
    fake.platform().settings.log_off_command.clear();
    button("Identification_bouton_fermer_session")->click();
    settle();
    EXPECT_TRUE(fake.commands.commands.isEmpty());
    EXPECT_FALSE(kiosk->window().isVisible());
}

TEST_F(PowerButtonsTest, ThePowerOffCommandRunsThroughTheSystemShellAndIsWaitedFor) {
    platform::ShellCommandInterpreter real_shell;
    fake.platform().commands = &real_shell;
    // The command writes to a relative path, so the file is found in the fixture's folder only if
    // the shell runs there. Reading it after settle shows the command finished before the window
    // closed, with its UTF-8 text intact.
    fake.platform().settings.power_off_command = "printf 'arrêt' > power-off.txt";

    button("Identification_bouton_arret_poste")->click();
    settle();

    QFile written(folder.file("power-off.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), "arrêt");
    EXPECT_TRUE(kiosk->window().close_allowed());
    EXPECT_FALSE(kiosk->window().isVisible());
}

TEST(ShellCommandInterpreterTest, GivesTheCommandsExitStatus) {
    platform::ShellCommandInterpreter shell;
    EXPECT_EQ(shell.run("exit 0"), 0);
    EXPECT_EQ(shell.run("exit 3"), 3);
    // The shell kills itself by a signal, so there is no exit code and the interpreter is expected
    // to give -1.
    EXPECT_EQ(shell.run("kill -9 $$"), -1);
}

} // namespace
