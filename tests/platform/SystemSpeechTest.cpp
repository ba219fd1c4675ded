// The real speech's tones, and the client that speaks without a speech server
// or an audio output to reach: nothing is heard, nothing fails.
#include "platform/SystemSpeech.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using Tone = platform::Speech::Tone;

// Reads the buffer as signed 16-bit little-endian samples, two bytes each. A lone final byte of an
// odd-sized buffer is left out.
std::vector<int> samples(const QByteArray &pcm) {
    std::vector<int> values;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        values.push_back(qFromLittleEndian<qint16>(pcm.constData() + i));
    return values;
}

TEST(SystemSpeechTest, TonesAreShortAudibleAndStartAndEndWithoutAClick) {
    for (const Tone tone : {Tone::speech_available, Tone::warning}) {
        const std::vector<int> values = samples(platform::SystemSpeech::tone_samples(tone));
        ASSERT_FALSE(values.empty());
        // The duration is the sample count divided by tone_rate. For example, at a rate of 8000,
        // 1600 samples last 0.2 s, which lies inside the 0.15 to 0.4 s window.
        const double seconds = double(values.size()) / platform::SystemSpeech::tone_rate;
        EXPECT_GT(seconds, 0.15);
        EXPECT_LT(seconds, 0.4) << "a tone must not hold up what follows it";
        // The comparator uses absolute values, so a negative extreme counts as the peak too. The
        // result is then made positive again for the bounds below.
        const int peak = std::abs(*std::max_element(values.begin(), values.end(),
                                                    [](int a, int b) { return std::abs(a) < std::abs(b); }));
        EXPECT_GT(peak, 32767 / 4);
        EXPECT_LT(peak, 32767 * 3 / 4) << "room left so that a tone never clips";
        // Faded in and out: the first and last samples are near silence.
        EXPECT_LT(std::abs(values.front()), 300);
        EXPECT_LT(std::abs(values.back()), 300);
    }
    // The two tones must not be identical sample for sample.
    EXPECT_NE(platform::SystemSpeech::tone_samples(Tone::speech_available),
              platform::SystemSpeech::tone_samples(Tone::warning));
}

TEST(SystemSpeechTest, WithoutASpeechServerOrAnAudioOutputNothingFails) {
    QTemporaryDir nowhere;
    // Both variables name files inside an empty temporary folder, so neither the speech server nor
    // the audio server can be reached.
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + nowhere.filePath("none.sock")).toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + nowhere.filePath("none")).toLocal8Bit());
    {
        platform::SystemSpeech speech;
        // The test has no assertion: it passes by reaching its end with no crash or hang while
        // every call meets an unreachable server.
        speech.set_rate(2);
        speech.set_volume(-1);
        speech.say("Parole activée");
        speech.sound(Tone::speech_available);
        speech.say("Identifiant, zone de texte");
        // Runs any work the calls left queued on the event loop, so that it also meets the missing
        // servers.
        QCoreApplication::processEvents();
        speech.stop();
        speech.sound(Tone::warning);
        QCoreApplication::processEvents();
    }
    // The variables are removed only after the speech object's scope has closed, so its destructor
    // also ran without a server.
    qunsetenv("SPEECHD_ADDRESS");
    qunsetenv("PULSE_SERVER");
}

} // namespace
