// A person who cannot see, at the real kiolan program under the kiosk
// session's openbox as the session starts it (its configuration, no focus
// set by the test, no mouse), with a sound system of the test's own: the
// speech chord says the login's fields, Tab moves the focus, a login and
// password typed and Enter open a session, and once the session is over the
// login has the keyboard again. What the program says is read back from
// speech-dispatcher's log; where the focus is, from what the program tells
// assistive technologies (AT-SPI).
#include "tests/support/AccessibilityBus.h"
#include "tests/support/AudioSandbox.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr const char *login_field = "text\tIdentifiant";
constexpr const char *password_field = "password text\tMot de passe";

class KeyboardJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AudioSandbox::installed())
            GTEST_SKIP() << "pulseaudio, parec or speech-dispatcher with espeak-ng is not installed";
        if (!AccessibilityBus::installed())
            GTEST_SKIP() << "dbus-daemon, at-spi2-core or python3-pyatspi is not installed";
        db.clear_tables();
        add_espace_without_plans(db);
        db.exec("INSERT INTO tab_user (id_user, nom_user, prenom_user, login_user, pass_user, status_user) "
                "VALUES (1, 'LEFÈVRE', 'Camille', 'visiteur', MD5('visiteur'), 1), "
                "(6, 'ROUSSEL', 'Gérard', 'bloque', MD5('bloque'), 2)");
        folder.bind_test_database();
        folder.write_connection_mode();
        if (!bind_this_machine(db))
            GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
        ASSERT_TRUE(display.ready());
        ASSERT_FALSE(bus.address().isEmpty());
        audio = std::make_unique<AudioSandbox>(true);
        ASSERT_TRUE(audio->ready()) << audio->problem().toStdString();
        ASSERT_TRUE(start_openbox(openbox, display.environment(), KIOLAN_OPENBOX_CONFIG, home.path()));
        ASSERT_TRUE(
            start_kiolan(kiolan, bus.accessible(audio->environment(display.environment())), folder.path()));
    }

    void TearDown() override {
        for (QProcess *process : {&kiolan, &openbox}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // Whether the full-screen login shows; under openbox the client's window
    // sits inside openbox's frame, hence the whole tree.
    bool login_shows() const {
        static const QRegularExpression login("\"Kiolan\": \\(.*\\)\\s+1280x1024\\+");
        return login.match(display.windows()).hasMatch();
    }
    bool strip_shows() const { return display.windows().contains("\"Kiolan - Compteur Temps\""); }

    QString focused() const { return bus.focused("Kiolan", display.environment()); }
    // Whether the control comes to have the focus as a screen reader sees it.
    bool focus_comes_to(const QString &control) const {
        return eventually([&] { return focused() == control; }, 20000);
    }

    // What is said from the text at index from on, once it holds every
    // text expected (in that order), or as it is after the ceiling.
    QStringList said_from(qsizetype from, const QStringList &expected) const {
        QStringList said;
        eventually(
            [&] {
                said = audio->said().mid(from);
                return said_in_order(said, expected);
            },
            15000);
        return said;
    }
    static bool said_in_order(const QStringList &said, const QStringList &expected) {
        qsizetype at = 0;
        for (const QString &text : expected) {
            while (at < said.size() && !said[at].startsWith(text))
                ++at;
            if (at++ == said.size())
                return false;
        }
        return true;
    }

    void key(const QString &keys) const { display.run("xdotool", {"key", "--delay", "80", keys}); }
    void type(const QString &text) const { display.run("xdotool", {"type", "--delay", "60", text}); }

    // The chord, then what it says: speech on, and the control with the focus.
    void speech_on_at_the_login() const {
        const qsizetype before = audio->said().size();
        key("ctrl+alt+s");
        const QStringList said = said_from(before, {"Parole activée", "Identifiant, zone de texte"});
        EXPECT_TRUE(said_in_order(said, {"Parole activée", "Identifiant, zone de texte"}))
            << said.join(" / ").toStdString();
    }

    // Tab to the password and back, each place said as the focus comes to it.
    void tab_through_the_login() const {
        move_focus("Tab", password_field, "Mot de passe, zone de mot de passe, vide");
        move_focus("shift+Tab", login_field, "Identifiant, zone de texte");
    }
    void move_focus(const QString &keys, const QString &control, const QString &spoken) const {
        const qsizetype before = audio->said().size();
        key(keys);
        EXPECT_TRUE(focus_comes_to(control)) << focused().toStdString();
        const QStringList said = said_from(before, {spoken});
        EXPECT_TRUE(said_in_order(said, {spoken}))
            << keys.toStdString() << ": " << said.join(" / ").toStdString();
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    AccessibilityBus bus;
    std::unique_ptr<AudioSandbox> audio;
    QTemporaryDir home;
    QProcess openbox;
    QProcess kiolan;
};

TEST_F(KeyboardJourneyTest, TheLoginHasTheKeyboardAtStartAndAfterASession) {
    ASSERT_TRUE(eventually([this] { return login_shows(); }, 30000)) << display.windows().toStdString();
    ASSERT_TRUE(focus_comes_to(login_field))
        << "the login does not have the keyboard: " << focused().toStdString();
    speech_on_at_the_login();
    tab_through_the_login();

    // A locked account: the message box has the keyboard, its text is said,
    // and Enter gives the keyboard back to the login.
    type("bloque");
    key("Tab");
    type("bloque");
    qsizetype before = audio->said().size();
    key("Return");
    EXPECT_TRUE(focus_comes_to("push button\tOK")) << focused().toStdString();
    const QStringList refused = said_from(before, {"Compte verrouillé"});
    EXPECT_TRUE(said_in_order(refused, {"Compte verrouillé"})) << refused.join(" / ").toStdString();
    key("Return");
    EXPECT_TRUE(focus_comes_to(login_field)) << focused().toStdString();

    // The login's characters are said as they are typed, the password's never.
    // Each one cuts the last short: typed quickly, some are never heard.
    before = audio->said().size();
    type("visiteur");
    const QStringList echoed = said_from(before, {"r"});
    ASSERT_FALSE(echoed.isEmpty());
    EXPECT_EQ(echoed.last(), "r");
    for (const QString &text : echoed)
        EXPECT_TRUE(text.size() == 1 && QString("visiteur").contains(text)) << text.toStdString();
    key("Tab");
    before = audio->said().size();
    type("visiteur");
    key("Return");
    ASSERT_TRUE(eventually([this] { return strip_shows(); }, 20000)) << display.windows().toStdString();
    for (const QString &text : audio->said().mid(before))
        EXPECT_GT(text.size(), 1) << "a character of the password was said";

    // The session is ended from outside (the staff close its row): the
    // login comes back with the keyboard, speech as the espace starts it (off).
    db.exec("UPDATE tab_resa SET status_resa = 1");
    ASSERT_TRUE(eventually([this] { return login_shows() && !strip_shows(); }, 20000))
        << display.windows().toStdString();
    EXPECT_TRUE(focus_comes_to(login_field))
        << "the login does not have the keyboard after the session: " << focused().toStdString();
    speech_on_at_the_login();
    tab_through_the_login();

    // And the next visitor logs in by keyboard alone.
    type("visiteur");
    key("Tab");
    type("visiteur");
    key("Return");
    EXPECT_TRUE(eventually([this] { return strip_shows(); }, 20000)) << display.windows().toStdString();
}

} // namespace
