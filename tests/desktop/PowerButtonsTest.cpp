/*
 * Checks the four buttons on the Identification frame: their names, captions, size, position and
 * focus order. Each power button runs its configured command once through the platform's command
 * interpreter. It then sets close_allowed to 1 and hides the window, even when the command fails.
 * ShellCommandInterpreter gives a command's exit status, or -1 when the shell dies from a signal.
 */
#include "client/shell/Tlogiciel.h"
#include "platform/CommandInterpreter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PowerButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Tlogiciel>(fake.platform());
        window->Timer7->stop();
        // The window and its Identification frame are shown first, so the isVisible checks after a
        // click can tell that the window was hidden.
        window->show();
        window->Identification->show();
    }

    // What the key chord of the login field does before any of them can be clicked.
    void reveal(QPushButton *button) { button->show(); }

    FakePlatform fake;
    WorkingFolder folder;
    std::unique_ptr<Tlogiciel> window;
};

TEST_F(PowerButtonsTest, CaptionsSizesAndTabOrder) {
    struct Expected {
        QPushButton *button;
        const char *name;
        const char *caption;
    };
    // Each button must carry exactly this caption, be 129 by 25 pixels and sit at x 12 inside
    // Identification.
    for (const Expected &e : {Expected{window->Identification_bouton_quitter_logiciel,
                                       "Identification_bouton_quitter_logiciel", "Arréter le logiciel"},
                              Expected{window->Identification_bouton_arret_poste,
                                       "Identification_bouton_arret_poste", "Arréter l'ordinateur"},
                              Expected{window->Identification_bouton_redemarrer_poste,
                                       "Identification_bouton_redemarrer_poste", "Redémmarer l'ordinateur"},
                              Expected{window->Identification_bouton_fermer_session,
                                       "Identification_bouton_fermer_session", "Fermer la séssion"}}) {
        EXPECT_EQ(e.button->objectName(), e.name);
        EXPECT_EQ(e.button->text(), QString(e.caption));
        EXPECT_EQ(e.button->size(), QSize(129, 25));
        EXPECT_EQ(e.button->x(), 12);
        EXPECT_EQ(e.button->parentWidget(), window->Identification);
    }
    // Tab goes from fermer_session to quitter_logiciel, then to arret_poste, then to
    // redemarrer_poste.
    EXPECT_EQ(window->Identification_bouton_fermer_session->nextInFocusChain(),
              window->Identification_bouton_quitter_logiciel);
    EXPECT_EQ(window->Identification_bouton_quitter_logiciel->nextInFocusChain(),
              window->Identification_bouton_arret_poste);
    EXPECT_EQ(window->Identification_bouton_arret_poste->nextInFocusChain(),
              window->Identification_bouton_redemarrer_poste);
}

struct PowerCase {
    const char *button;
    const char *command;
};

class PowerCommandTest : public PowerButtonsTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerCommandTest, RunsItsCommandThenClosesTheWindow) {
    // A shell is configured but not running: the power buttons do not start it.
    fake.platform().settings.desktop_shell_processes = {"explorer.exe"};
    fake.platform().settings.desktop_shell_start_command = "start-the-shell";
    auto *button = window->findChild<QPushButton *>(GetParam().button);
    ASSERT_NE(button, nullptr);
    reveal(button);

    button->click();

    // Only the power command is recorded, so the button did not also run the shell's start
    // command.
    EXPECT_EQ(fake.commands.commands, QStringList{GetParam().command});
    EXPECT_EQ(window->state.close_allowed, 1);
    EXPECT_FALSE(window->isVisible());
}

// These are the commands LocalSettings gives when no kiolan.ini exists.
INSTANTIATE_TEST_SUITE_P(
    LinuxDefaults, PowerCommandTest,
    ::testing::Values(PowerCase{"Identification_bouton_arret_poste", "systemctl poweroff"},
                      PowerCase{"Identification_bouton_redemarrer_poste", "systemctl reboot"},
                      PowerCase{"Identification_bouton_fermer_session",
                                "loginctl terminate-session ${XDG_SESSION_ID:-self}"}));

TEST_F(PowerButtonsTest, AFailedCommandStillClosesTheWindow) {
    // Every command the recorder runs now reports exit status 1.
    fake.commands.exit_status = 1;
    reveal(window->Identification_bouton_redemarrer_poste);
    window->Identification_bouton_redemarrer_poste->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PowerButtonsTest, ThePowerOffCommandRunsThroughTheSystemShellAndIsWaitedFor) {
    platform::ShellCommandInterpreter real_shell;
    fake.platform().commands = &real_shell;
    // The command writes its file in the working folder. Reading the file right after the click
    // passes only if the click waited for the command, and the check also shows that UTF-8 text
    // reaches the file unchanged.
    fake.platform().settings.power_off_command = "printf 'arrêt' > power-off.txt";
    reveal(window->Identification_bouton_arret_poste);

    window->Identification_bouton_arret_poste->click();

    QFile written(folder.file("power-off.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), "arrêt");
    EXPECT_EQ(window->state.close_allowed, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST(ShellCommandInterpreterTest, GivesTheCommandsExitStatus) {
    platform::ShellCommandInterpreter shell;
    EXPECT_EQ(shell.run("exit 0"), 0);
    EXPECT_EQ(shell.run("exit 3"), 3);
    // The shell kills itself, so there is no exit code, and the result is -1.
    EXPECT_EQ(shell.run("kill -9 $$"), -1);
}

} // namespace
