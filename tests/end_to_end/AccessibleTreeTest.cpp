// What a screen reader sees of the real kiolan program under Xvfb, through
// AT-SPI on a D-Bus session of the test's own: on the login, the registration
// form, the survey and the counter strip, every focusable control that shows
// has a name and a role (tests/end_to_end/helpers/atspi_tree.py).
#include "tests/support/AccessibilityBus.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Tree = AccessibilityBus::Tree;

class AccessibleTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AccessibilityBus::installed())
            GTEST_SKIP() << "dbus-daemon, at-spi2-core or python3-pyatspi is not installed";
        db.clear_tables();
        add_espace_without_plans(db);
        db.exec("UPDATE tab_config_logiciel SET page_renseignement_logiciel = 1");
        db.exec("INSERT INTO tab_user (id_user, nom_user, prenom_user, login_user, pass_user, status_user) "
                "VALUES (5, 'Martin', 'Claire', 'cmartin', MD5('secret'), 1)");
        folder.bind_test_database();
        folder.write_connection_mode();
        if (!bind_this_machine(db))
            GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
        ASSERT_TRUE(display.ready());
        ASSERT_FALSE(bus.address().isEmpty());
        ASSERT_TRUE(start_kiolan(kiolan, bus.accessible(display.environment()), folder.path()));
        ASSERT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000))
            << display.windows().toStdString();
    }

    void TearDown() override {
        kiolan.kill();
        kiolan.waitForFinished();
    }

    Tree tree() const { return bus.tree("Kiolan", display.environment()); }

    // The tree once it holds that control, or as it last was.
    Tree tree_with(const QString &control) const {
        Tree found;
        eventually([&] { return (found = tree()).controls.contains(control); }, 20000);
        return found;
    }

    void keys(const QStringList &names) const {
        display.run("xdotool", QStringList{"key", "--delay", "50"} + names);
    }
    void type(const QString &text) const { display.run("xdotool", {"type", "--delay", "30", text}); }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    AccessibilityBus bus;
    QProcess kiolan;
};

std::string shown(const Tree &tree) {
    return "status " + std::to_string(tree.status) + ":\n" + tree.controls.join('\n').toStdString();
}

TEST_F(AccessibleTreeTest, EveryFocusableControlOfTheVisitorsScreensHasANameAndARole) {
    const Tree login = tree_with("push button\tconnexion");
    ASSERT_TRUE(login.controls.contains("push button\tconnexion")) << shown(login);
    EXPECT_EQ(login.status, 0) << shown(login);
    for (const char *control :
         {"text\tIdentifiant", "password text\tMot de passe", "push button\tInscription"})
        EXPECT_TRUE(login.controls.contains(control)) << control << "\n" << shown(login);

    // Identifiant, Mot de passe, connexion, Inscription: Enter opens the form.
    keys({"Tab", "Tab", "Tab", "Return"});
    const Tree form = tree_with("text\tNom");
    ASSERT_TRUE(form.controls.contains("text\tNom")) << shown(form);
    EXPECT_EQ(form.status, 0) << shown(form);
    EXPECT_TRUE(form.controls.contains("push button\tValider")) << shown(form);

    // Escape is "Retour" once the form has its lists (it waits for them).
    ASSERT_TRUE(eventually([&] {
        keys({"Escape"});
        return tree().controls.contains("push button\tconnexion");
    }));
    type("cmartin");
    keys({"Tab"});
    type("secret");
    keys({"Return"});
    const Tree survey = tree_with("check box\tBureautique");
    ASSERT_TRUE(survey.controls.contains("check box\tBureautique")) << shown(survey);
    EXPECT_EQ(survey.status, 0) << shown(survey);
    EXPECT_TRUE(survey.controls.contains("push button\tValider")) << shown(survey);

    // Bureautique, Emploi, Internet, Autres, Valider: the session starts.
    keys({"Tab", "Tab", "Tab", "Tab", "Return"});
    const Tree strip = tree_with("push button\tDéconnexion");
    ASSERT_TRUE(strip.controls.contains("push button\tDéconnexion")) << shown(strip);
    EXPECT_EQ(strip.status, 0) << shown(strip);
}

} // namespace
