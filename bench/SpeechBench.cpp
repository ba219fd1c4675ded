// Time from the speech chord to the first sound heard: the chord pressed in
// a focused field, the announcer turning speech on, Qt's TextToSpeech,
// speech-dispatcher and espeak-ng, up to the first sample above silence that
// parec records from the null sink of a sound system of the bench's own
// (tests/support/AudioSandbox). The figure includes parec's own latency
// (10 ms asked for), so the sound comes at least that much earlier. Goal: < 500 ms.

#include "client/accessibility/Announcer.h"
#include "client/accessibility/LockChords.h"
#include "platform/LocalSettings.h"
#include "speech/SystemSpeech.h"
#include "tests/support/AudioSandbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<AudioSandbox> audio;
std::unique_ptr<QLineEdit> field;

// Runs the event loop until the recording holds sound from that byte on;
// false at the ceiling.
bool sound_after(qsizetype from, int ceiling_ms = 5000) {
    const QDeadlineTimer deadline(ceiling_ms);
    while (AudioSandbox::first_sound(audio->recorded(), from) < 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// Until half a second passes without sound.
void quiet() {
    constexpr qsizetype half = AudioSandbox::sample_rate / 2 * 2;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        const QByteArray &pcm = audio->recorded();
        if (pcm.size() >= half && AudioSandbox::sound_samples(pcm, pcm.size() - half) == 0)
            return;
    }
}

void BM_ChordToFirstSound(benchmark::State &state) {
    speech::SystemSpeech speech;
    // Measured once speech-dispatcher has answered: before, the chord answers with a tone.
    const QDeadlineTimer connected(20000);
    while (!speech.ready() && !connected.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!speech.ready()) {
        state.SkipWithError("speech-dispatcher did not answer");
        return;
    }
    Announcer announcer(&speech, platform::LocalSettings{});
    LockChords chords;
    QObject::connect(&chords, &LockChords::speech_toggled, &announcer, &Announcer::toggle_speech);
    quiet();
    for (auto _ : state) {
        const qsizetype before = audio->recorded().size();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field.get(), LockChords::speech.key(), LockChords::speech.keyboardModifiers());
        if (!sound_after(before)) {
            state.SkipWithError("no sound after the chord");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // Speech off again, and silence, before the next round.
        QTest::keyClick(field.get(), LockChords::speech.key(), LockChords::speech.keyboardModifiers());
        quiet();
    }
}

// Ten rounds, each its own figure: their mean, median, spread and the slowest.
BENCHMARK(BM_ChordToFirstSound)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max",
                        [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!AudioSandbox::installed()) {
        std::fprintf(stderr,
                     "bench_speech: pulseaudio, parec or speech-dispatcher with espeak-ng is missing\n");
        return 1;
    }
    audio = std::make_unique<AudioSandbox>();
    if (!audio->ready()) {
        std::fprintf(stderr, "bench_speech: %s\n", qPrintable(audio->problem()));
        return 1;
    }
    // The program's speech and tones reach the bench's sound system.
    const QProcessEnvironment env = audio->environment(QProcessEnvironment());
    for (const QString &name : env.keys())
        qputenv(name.toLatin1(), env.value(name).toLocal8Bit());
    QApplication app(argc, argv);
    field = std::make_unique<QLineEdit>();
    field->setAccessibleName("Identifiant");
    field->show();
    field->activateWindow();
    if (!QTest::qWaitForWindowActive(field.get())) {
        std::fprintf(stderr, "bench_speech: the field's window did not become active\n");
        return 1;
    }
    field->setFocus();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    field.reset();
    audio.reset();
    return 0;
}
