// What the client says and sounds for a person who cannot see its screens,
// on the real window and database with speech that records it in order: the
// lock's chord, Tab through the login, a refused login, the survey, the
// warnings before the end and the end; and the lock's larger text and
// contrast, back to the espace's at the next login.
#include "client/accessibility/Announcer.h"
#include "client/accessibility/LockChords.h"
#include "client/accessibility/LockView.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/CounterStrip.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TextPrinting.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int visitor = 11;

class SpokenLockTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
    }

    // The visitor login up in an active window, with the keyboard in the login field.
    void show_lock() {
        run_start_up();
        KioskWindow &window = kiosk->window();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        login_field()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), login_field());
    }

    static void press(QKeyCombination chord) {
        QTest::keyClick(QApplication::focusWidget(), chord.key(), chord.keyboardModifiers());
    }
    static void tab(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    }
    // What was recorded since the last call.
    QStringList heard() {
        QStringList since = fake.speech.record.mid(seen_);
        seen_ = fake.speech.record.size();
        return since;
    }
    // Speech turned on at the lock, what it said then forgotten.
    void turn_speech_on() {
        press(LockChords::speech);
        ASSERT_TRUE(part_of<Announcer>(*kiosk).speech_on());
        heard();
    }

    qsizetype seen_ = 0;
};

TEST_F(SpokenLockTest, TheLockSoundsItsToneAndTheChordTurnsSpeechOnAndOff) {
    set_settings(false, false, false);
    show_lock();
    EXPECT_TRUE(heard().contains("<tone: available>"));
    EXPECT_FALSE(part_of<Announcer>(*kiosk).speech_on());

    // Off: a focus change says nothing.
    tab();
    EXPECT_EQ(heard(), QStringList{});
    tab(Qt::ShiftModifier);

    press(LockChords::speech);
    EXPECT_EQ(heard(), (QStringList{"<stop>", "Parole activée", "Identifiant, zone de texte"}));
    // The chord is the client's own: nothing of it reaches the field.
    EXPECT_EQ(login_field()->text(), "");

    press(LockChords::speech);
    EXPECT_EQ(heard(), (QStringList{"<stop>", "Parole désactivée"}));
    tab();
    EXPECT_EQ(heard(), QStringList{});
}

TEST_F(SpokenLockTest, BeforeTheSpeechServiceAnswersTheChordAnswersWithAToneAndLeavesSpeechOff) {
    set_settings(false, false, false);
    fake.speech.is_ready = false;
    show_lock();
    heard();

    press(LockChords::speech);
    EXPECT_EQ(heard(), QStringList{"<tone: not ready>"});
    EXPECT_FALSE(part_of<Announcer>(*kiosk).speech_on());
    tab();
    EXPECT_EQ(heard(), QStringList{});
    tab(Qt::ShiftModifier);

    // Once it has answered, the same chord turns speech on.
    fake.speech.is_ready = true;
    press(LockChords::speech);
    EXPECT_EQ(heard(), (QStringList{"<stop>", "Parole activée", "Identifiant, zone de texte"}));
}

TEST_F(SpokenLockTest, TabThroughTheLoginSaysNameRoleAndStateAndNeverThePassword) {
    set_settings(false, false, false, true);
    add_message(espace_id, "Fermeture à 18 h");
    show_lock();
    QTest::keyClicks(login_field(), "cmarti");
    turn_speech_on();
    // Each character typed into the login is said as it comes.
    QTest::keyClicks(login_field(), "n");
    EXPECT_EQ(heard(), (QStringList{"<stop>", "n"}));

    tab();
    EXPECT_EQ(heard(), (QStringList{"<stop>", "Mot de passe, zone de mot de passe, vide"}));
    QTest::keyClicks(password_field(), "secret");
    EXPECT_EQ(heard(), QStringList{}) << "typing says nothing of the password";

    const QStringList rounds[] = {
        {"<stop>", "connexion, bouton"},
        {"<stop>", "Inscription, bouton"},
        {"<stop>", "Message de l'espace, zone de texte, lecture seule"},
        {"<stop>", "Identifiant, zone de texte, cmartin"},
        {"<stop>", "Mot de passe, zone de mot de passe, 6 caractères"},
    };
    for (const QStringList &expected : rounds) {
        tab();
        EXPECT_EQ(heard(), expected);
    }
    for (const QString &said : fake.speech.record)
        EXPECT_FALSE(said.contains("secret")) << said.toStdString();
}

// BackSpace and Delete say the characters they remove, not the one left
// before the cursor as if it had just been typed.
TEST_F(SpokenLockTest, WhatIsRemovedFromTheLoginIsSaid) {
    set_settings(false, false, false);
    show_lock();
    QTest::keyClicks(login_field(), "cmartin");
    turn_speech_on();
    const struct {
        Qt::Key key;
        const char *said;
        const char *left;
    } keys[] = {{Qt::Key_Backspace, "n", "cmarti"},
                {Qt::Key_Home, nullptr, "cmarti"},
                {Qt::Key_Delete, "c", "marti"},
                {Qt::Key_End, nullptr, "marti"},
                {Qt::Key_Backspace, "i", "mart"}};
    for (const auto &key : keys) {
        QTest::keyClick(login_field(), key.key);
        EXPECT_EQ(heard(), key.said ? QStringList({"<stop>", key.said}) : QStringList()) << key.left;
        EXPECT_EQ(login_field()->text(), key.left);
    }
    QTest::keyClicks(login_field(), "y");
    EXPECT_EQ(heard(), (QStringList{"<stop>", "y"}));
}

TEST_F(SpokenLockTest, ARefusedLoginIsReadAndTheFocusAfterItDoesNotCutItShort) {
    set_settings(false, false, false);
    show_lock();
    turn_speech_on();
    log_in("cmartin", "faux");
    ASSERT_EQ(fake.messages.messages, QStringList{"Identifiant ou mot de passe incorrect"});
    // The focus back in the emptied login field is said after the message, not over it.
    const QStringList said = heard();
    ASSERT_GE(said.size(), 2);
    EXPECT_EQ(said.mid(said.size() - 2),
              (QStringList{"Identifiant ou mot de passe incorrect", "Identifiant, zone de texte"}));
}

TEST_F(SpokenLockTest, TheSurveySaysEachPurposeAndItsTick) {
    set_settings(true, false, false);
    show_lock();
    turn_speech_on();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Renseignement"});
    EXPECT_EQ(heard().filter("Bureautique"), QStringList{"Bureautique, case à cocher, non cochée"});

    tab();
    EXPECT_EQ(heard(), (QStringList{"<stop>", "Emploi, case à cocher, non cochée"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(heard(), (QStringList{"<stop>", "cochée"}));
    tab();
    EXPECT_EQ(
        heard(),
        (QStringList{"<stop>", "Consultation/actualisation du dossier de demandeur d'emploi, case à cocher, "
                               "non cochée"}));
}

TEST_F(SpokenLockTest, TheEspaceMessageIsReadOnRequest) {
    set_settings(false, false, false);
    add_message(espace_id, "Fermeture à 18 h");
    show_lock();
    press(LockChords::space_message);
    EXPECT_EQ(fake.speech.said(), QStringList{}) << "nothing is said with speech off";
    turn_speech_on();
    press(LockChords::space_message);
    EXPECT_EQ(heard(), (QStringList{"<stop>", "Fermeture à 18 h"}));
}

// The warnings before the automatic end are sounded for everyone and said
// with speech on, in the words the counter strip shows.
struct WarningCase {
    const char *label;
    bool speech;
};

class SpokenWarningTest : public SpokenLockTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(SpokenWarningTest, WarningsAreShownSoundedAndSaidAndTheEndIsSaid) {
    set_settings(false, true, true);
    give_daily_credit(visitor, 6);
    show_lock();
    if (GetParam().speech)
        turn_speech_on();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    for (int i = 0; i < 60; ++i)
        tick();
    heard();
    tick(); // 5 min 0 s left
    const QString five = part_of<CounterStrip>(*kiosk).end_notice();
    ASSERT_FALSE(five.isEmpty());
    QStringList expected{"<tone: warning>"};
    if (GetParam().speech)
        expected << five;
    EXPECT_EQ(heard(), expected);

    for (int i = 0; i < 240; ++i)
        tick(); // 1 min 0 s left
    const QString one = part_of<CounterStrip>(*kiosk).end_notice();
    EXPECT_NE(one, five);
    expected = {"<tone: warning>"};
    if (GetParam().speech)
        expected << one;
    EXPECT_EQ(heard(), expected);

    for (int i = 0; i < 61; ++i)
        tick();
    settle();
    ASSERT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(fake.speech.said().contains("La session est terminée"), GetParam().speech);
    // The next login starts with speech as kiolan.ini says: off.
    EXPECT_FALSE(part_of<Announcer>(*kiosk).speech_on());
}

INSTANTIATE_TEST_SUITE_P(Speech, SpokenWarningTest,
                         ::testing::Values(WarningCase{"speech_on", true}, WarningCase{"speech_off", false}),
                         CaseLabelName());

TEST_F(SpokenLockTest, SpeechStartsOnAtEachLoginWhenKiolanIniSaysSo) {
    fake.platform().settings.speech_on = true;
    fake.platform().settings.speech_rate = -5;
    fake.platform().settings.speech_volume = 40;
    kiosk = std::make_unique<Kiosk>(fake.platform());
    set_settings(false, false, false);
    show_lock();
    EXPECT_TRUE(part_of<Announcer>(*kiosk).speech_on());
    EXPECT_DOUBLE_EQ(fake.speech.rate, -0.5);
    EXPECT_DOUBLE_EQ(fake.speech.volume, 0.4);
    press(LockChords::speech);
    EXPECT_FALSE(part_of<Announcer>(*kiosk).speech_on());
    run_start_up();
    EXPECT_TRUE(part_of<Announcer>(*kiosk).speech_on());
}

TEST_F(SpokenLockTest, LargerTextAndContrastAtTheLockUntilTheNextLogin) {
    set_settings(false, false, false);
    show_lock();
    const QWidget *box = login_control("group_box_Identification");
    const QColor usual = kiosk->window().palette().color(QPalette::Window);
    ASSERT_EQ(box->height(), 297);
    for (const int height : {446, 594, 297, 446}) {
        press(LockChords::larger_text);
        EXPECT_EQ(box->height(), height);
        // Still on the screen, in its middle.
        EXPECT_NEAR(box->geometry().center().y(), kiosk->window().height() / 2, 1) << height;
    }
    press(LockChords::contrast);
    EXPECT_EQ(kiosk->window().palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(kiosk->window().palette().color(QPalette::WindowText), QColor(Qt::white));
    // With speech on, each change is said.
    turn_speech_on();
    press(LockChords::contrast);
    EXPECT_EQ(heard(), QStringList{"Contraste élevé désactivé"});
    EXPECT_EQ(kiosk->window().palette().color(QPalette::Window), usual);
    press(LockChords::contrast);

    run_start_up();
    EXPECT_EQ(box->height(), 297);
    EXPECT_EQ(kiosk->window().palette().color(QPalette::Window), usual);
}

// During a session the larger text chord says nothing: nothing grows on the
// counter strip.
TEST_F(SpokenLockTest, LargerTextIsNeitherShownNorSaidWhereNothingGrows) {
    set_settings(false, false, false);
    show_lock();
    turn_speech_on();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    heard();
    LockChords &chords = part_of<LockChords>(*kiosk);
    for (int i = 0; i < 2; ++i)
        emit chords.larger_text_asked();
    EXPECT_EQ(heard(), QStringList{});
}

// The espace's own high contrast is where the chord goes back to, and where a login starts.
TEST(LockViewTest, ContrastTogglesAgainstTheEspacesOwn) {
    using Contrast = platform::LocalSettings::Contrast;
    const struct {
        Contrast espace;
        Contrast toggled;
    } cases[] = {{Contrast::normal, Contrast::white_on_black},
                 {Contrast::black_on_white, Contrast::normal},
                 {Contrast::white_on_black, Contrast::normal}};
    for (const auto &c : cases) {
        LockView view(c.espace);
        view.toggle_contrast();
        EXPECT_EQ(view.contrast(), c.toggled);
        view.toggle_contrast();
        EXPECT_EQ(view.contrast(), c.espace);
        view.toggle_contrast();
        view.next_size();
        view.start_again();
        EXPECT_EQ(view.contrast(), c.espace);
        EXPECT_EQ(view.magnification(), 1.0);
    }
}

} // namespace
