// The real kiolan program at its lock under Xvfb, with a sound system of the
// test's own (PulseAudio's null sink, speech-dispatcher, espeak-ng): the
// lock's tone plays, and the speech chord makes the program speak; with a
// speech service that never answers, the chord answers with a tone.
#include "tests/support/AudioSandbox.h"
#include "tests/support/RealProgram.h"
#include "tests/support/SilentUnixSocket.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class SpokenLockProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AudioSandbox::installed())
            GTEST_SKIP() << "pulseaudio, parec or speech-dispatcher with espeak-ng is not installed";
        db.clear_tables();
        add_espace_without_plans(db);
        folder.bind_test_database();
        folder.write_connection_mode();
        if (!bind_this_machine(db))
            GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
        audio = std::make_unique<AudioSandbox>();
        ASSERT_TRUE(audio->ready()) << audio->problem().toStdString();
        ASSERT_TRUE(display.ready());
        ASSERT_TRUE(start_kiolan(kiolan, program_environment(), folder.path()));
        ASSERT_TRUE(display.wait_for_window("Kiolan", "1280x1024+0+0", 20000))
            << display.windows().toStdString();
    }

    void TearDown() override {
        kiolan.kill();
        kiolan.waitForFinished();
    }

    virtual QProcessEnvironment program_environment() const {
        return audio->environment(display.environment());
    }

    // Waits until the recording holds sound from that byte on; its first byte, or -1.
    qsizetype sound_after(qsizetype from, int ceiling_ms = 10000) {
        qsizetype first = -1;
        eventually([&] { return (first = AudioSandbox::first_sound(audio->recorded(), from)) >= 0; },
                   ceiling_ms);
        return first;
    }
    // Waits until a quarter of a second passes without sound; the byte where it starts.
    qsizetype quiet() {
        constexpr qsizetype quarter = AudioSandbox::sample_rate / 4 * 2;
        qsizetype end = 0;
        eventually([&] {
            const QByteArray &pcm = audio->recorded();
            end = pcm.size();
            return end >= quarter && AudioSandbox::sound_samples(pcm, end - quarter) == 0;
        });
        return end;
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display;
    std::unique_ptr<AudioSandbox> audio;
    QProcess kiolan;
};

TEST_F(SpokenLockProgramTest, TheLockSoundsItsToneAndTheChordMakesItSpeak) {
    // The tone that tells speech is there: about a quarter of a second.
    const qsizetype tone = sound_after(0);
    ASSERT_GE(tone, 0) << "the lock's tone was not heard";
    const qsizetype after_tone = quiet();
    ASSERT_GT(after_tone, tone);
    EXPECT_LT(AudioSandbox::sound_samples(audio->recorded().left(after_tone)), AudioSandbox::sample_rate / 2);

    // Nothing more without the chord.
    QThread::msleep(500);
    EXPECT_EQ(AudioSandbox::sound_samples(audio->recorded(), after_tone), 0);

    // Until speech-dispatcher has answered the client's speech thread, the
    // chord answers with a short tone and leaves speech off: pressed again
    // once the speech is ready, it speaks.
    qsizetype spoken = 0;
    for (int press = 0; press < 5 && spoken <= AudioSandbox::sample_rate / 2; ++press) {
        const qsizetype before_chord = audio->recorded().size();
        display.run("xdotool", {"key", "ctrl+alt+s"});
        ASSERT_GE(sound_after(before_chord), 0) << "the chord brought no sound";
        const qsizetype after_sound = quiet();
        spoken = AudioSandbox::sound_samples(audio->recorded().left(after_sound), before_chord);
    }
    // "Parole activée", then the login field: speech, far longer than a tone.
    EXPECT_GT(spoken, AudioSandbox::sample_rate / 2);
}

// The sandbox's sound, and a speech-dispatcher that takes the connection and
// never answers in place of its own.
class SilentSpeechLockTest : public SpokenLockProgramTest {
protected:
    QProcessEnvironment program_environment() const override {
        QProcessEnvironment env = SpokenLockProgramTest::program_environment();
        env.insert("SPEECHD_ADDRESS", "unix_socket:" + sockets.filePath("speechd.sock"));
        return env;
    }

    QTemporaryDir sockets;
    SilentUnixSocket silent{sockets.filePath("speechd.sock")};
};

TEST_F(SilentSpeechLockTest, TheChordAnswersWithAToneWhileSpeechCannotBeHeard) {
    ASSERT_GE(silent.accepted(), 1) << "the client did not reach the speech service";
    const qsizetype tone = sound_after(0);
    ASSERT_GE(tone, 0) << "the lock's tone was not heard";
    const qsizetype after_tone = quiet();

    display.run("xdotool", {"key", "ctrl+alt+s"});
    ASSERT_GE(sound_after(after_tone), 0) << "the chord brought no sound";
    const qsizetype after_chord = quiet();
    // A tone, not speech: about a quarter of a second.
    const qsizetype heard = AudioSandbox::sound_samples(audio->recorded().left(after_chord), after_tone);
    EXPECT_GT(heard, 0);
    EXPECT_LT(heard, AudioSandbox::sample_rate / 2);
}

} // namespace
