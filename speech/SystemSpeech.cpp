/*
 * Hands each platform::Speech call to one of two worker threads as a queued call: speech to the
 * SpeechEngine, tones to the TonePlayer. Only the readiness and the volume are kept on the
 * caller's thread. Readiness comes from the engine's ready_changed signal, and a one-shot timer
 * reports on stderr if it has not come within answer_deadline.
 */
#include "speech/SystemSpeech.h"

#include "speech/SpeechEngine.h"
#include "speech/TonePlayer.h"

#include <algorithm>
#include <cstdio>

namespace speech {

SystemSpeech::SystemSpeech(QObject *parent)
    : QObject(parent), tone_thread_(std::make_unique<TonePlayer>(), "the tones' thread"),
      engine_thread_(std::make_unique<SpeechEngine>(), "the speech engine's thread") {
    // Connected before either thread starts, as start() asks. The signal is emitted in the
    // engine's thread, so it reaches this object as a queued call.
    connect(&engine(), &SpeechEngine::ready_changed, this, &SystemSpeech::engine_ready);
    deadline_.setSingleShot(true);
    deadline_.setInterval(answer_deadline);
    connect(&deadline_, &QTimer::timeout, this, &SystemSpeech::past_deadline);
    tone_thread_.start();
    engine_thread_.start();
    deadline_.start();
}

SystemSpeech::~SystemSpeech() = default;

SpeechEngine &SystemSpeech::engine() const {
    return static_cast<SpeechEngine &>(engine_thread_.worker());
}

TonePlayer &SystemSpeech::tones() const {
    return static_cast<TonePlayer &>(tone_thread_.worker());
}

void SystemSpeech::engine_ready(bool ready) {
    ready_ = ready;
    emit ready_changed(ready);
}

void SystemSpeech::past_deadline() {
    if (!ready_)
        std::fprintf(stderr,
                     "kiolan: speech-dispatcher did not answer within %lld s: the speech chord "
                     "answers with a tone until it does\n",
                     static_cast<long long>(answer_deadline.count()));
}

void SystemSpeech::say(const QString &text) {
    if (text.trimmed().isEmpty())
        return;
    // Whitespace-only text never reaches the engine. The text is captured by copy because the call
    // runs later, in the engine's thread.
    engine_thread_.post([&engine = engine(), text] { engine.say(text); });
}

void SystemSpeech::stop() {
    engine_thread_.post([&engine = engine()] { engine.stop(); });
}

void SystemSpeech::sound(Tone tone) {
    // The volume is taken when the tone is asked for, because TonePlayer keeps none of its own.
    tone_thread_.post([&tones = tones(), tone, volume = volume_] { tones.play(tone, volume); });
}

void SystemSpeech::set_rate(double rate) {
    // Clamped before it crosses threads: 1.5 becomes 1.0, and -3 becomes -1.0.
    engine_thread_.post([&engine = engine(), rate = std::clamp(rate, -1.0, 1.0)] { engine.set_rate(rate); });
}

void SystemSpeech::set_volume(double volume) {
    // Kept here as well, because each later sound() reads it.
    volume_ = std::clamp(volume, 0.0, 1.0);
    engine_thread_.post([&engine = engine(), volume = volume_] { engine.set_volume(volume); });
}

} // namespace speech
