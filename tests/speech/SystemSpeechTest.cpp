// The real speech's tones, and the client that speaks without a speech server
// or an audio output to reach, or with a speech server that never answers:
// nothing is heard, nothing fails, and the caller never waits.
#include "speech/SystemSpeech.h"
#include "speech/Tones.h"
#include "tests/support/AudioSandbox.h"
#include "tests/support/SilentUnixSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Tone = platform::Speech::Tone;

std::vector<int> samples(const QByteArray &pcm) {
    std::vector<int> values;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        values.push_back(qFromLittleEndian<qint16>(pcm.constData() + i));
    return values;
}

TEST(SystemSpeechTest, TonesAreShortAudibleDistinctAndStartAndEndWithoutAClick) {
    const Tone tones[] = {Tone::speech_available, Tone::warning, Tone::speech_not_ready};
    for (const Tone tone : tones) {
        const std::vector<int> values = samples(speech::tone_samples(tone));
        ASSERT_FALSE(values.empty());
        const double seconds = double(values.size()) / speech::tone_rate;
        EXPECT_GT(seconds, 0.15);
        EXPECT_LT(seconds, 0.4) << "a tone must not hold up what follows it";
        const int peak = std::abs(*std::max_element(values.begin(), values.end(),
                                                    [](int a, int b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 32767 / 4);
        EXPECT_LT(peak, 32767 * 3 / 4) << "room left so that a tone never clips";
        // Faded in and out: the first and last samples are near silence.
        EXPECT_LT(std::abs(values.front()), 300);
        EXPECT_LT(std::abs(values.back()), 300);
        for (const Tone other : tones)
            EXPECT_EQ(speech::tone_samples(tone) == speech::tone_samples(other), other == tone);
    }
}

// Every call the client makes, in the order a lock's chord makes them.
void use(speech::SystemSpeech &speech) {
    speech.set_rate(2);
    speech.set_volume(-1);
    speech.say("Parole activée");
    speech.sound(Tone::speech_available);
    speech.say("Identifiant, zone de texte");
    QCoreApplication::processEvents();
    speech.stop();
    speech.sound(Tone::warning);
    QCoreApplication::processEvents();
}

// Runs the event loop a while: what the speech's threads report arrives.
void let_threads_report(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// No audio output, and no speech-dispatcher that the library could start:
// set before any speech is made, and never changed while its threads may read
// them (a thread left waiting on a silent server outlives its test).
class SpeechServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("SPEECHD_CMD", nowhere.filePath("no-speech-dispatcher").toLocal8Bit());
        qputenv("PULSE_SERVER", ("unix:" + nowhere.filePath("none")).toLocal8Bit());
    }
    static inline QTemporaryDir nowhere;
};

TEST_F(SpeechServerTest, WithoutASpeechServerOrAnAudioOutputNothingFails) {
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + nowhere.filePath("none.sock")).toLocal8Bit());
    speech::SystemSpeech speech;
    use(speech);
    let_threads_report(500);
    EXPECT_FALSE(speech.ready());
}

TEST_F(SpeechServerTest, ASpeechServerThatNeverAnswersHoldsUpNoCallerAndNoEnd) {
    // Ended while the server is still silent: the engine's thread is left
    // waiting, and ends once the server has gone.
    for (const bool server_goes_first : {true, false}) {
        auto silent = std::make_unique<SilentUnixSocket>(nowhere.filePath("speechd.sock"));
        ASSERT_TRUE(silent->listening());
        qputenv("SPEECHD_ADDRESS", ("unix_socket:" + nowhere.filePath("speechd.sock")).toLocal8Bit());
        {
            speech::SystemSpeech speech;
            use(speech);
            let_threads_report(500);
            EXPECT_GE(silent->accepted(), 1) << "the engine did not reach the server";
            EXPECT_FALSE(speech.ready());
            if (server_goes_first) {
                // The connection breaks while it is being made: speech stays off, nothing fails.
                silent.reset();
                let_threads_report(500);
                use(speech);
                let_threads_report(200);
                EXPECT_FALSE(speech.ready());
            }
        }
        silent.reset();
        QFile::remove(nowhere.filePath("speechd.sock"));
    }
    // What the thread left waiting does once the server has gone.
    let_threads_report(500);
}

// With the sandbox's speech-dispatcher and sound server: speech becomes ready
// without anyone waiting for it, and what is said is heard.
TEST(SpokenSpeechTest, OnceReadyWhatIsSaidIsHeard) {
    if (!AudioSandbox::installed())
        GTEST_SKIP() << "pulseaudio, parec or speech-dispatcher with espeak-ng is not installed";
    AudioSandbox audio;
    ASSERT_TRUE(audio.ready()) << audio.problem().toStdString();
    const QProcessEnvironment env = audio.environment(QProcessEnvironment());
    for (const QString &name : env.keys())
        qputenv(name.toLatin1(), env.value(name).toLocal8Bit());
    speech::SystemSpeech speech;
    const QDeadlineTimer connected(20000);
    while (!speech.ready() && !connected.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(speech.ready());
    const qsizetype before = audio.recorded().size();
    speech.say("Parole activée");
    const QDeadlineTimer heard(10000);
    while (AudioSandbox::sound_samples(audio.recorded(), before) < AudioSandbox::sample_rate / 2 &&
           !heard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(AudioSandbox::sound_samples(audio.recorded(), before), AudioSandbox::sample_rate / 2);
}

} // namespace
