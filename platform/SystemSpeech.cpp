/*
 * Queues texts for a speech-dispatcher engine set to French, handing it the next text each time it
 * reports Ready. Tones are generated as 16-bit mono PCM into an in-memory buffer and played
 * through an audio sink. One volume value drives both the engine and the tone sink.
 */
#include "platform/SystemSpeech.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QLocale>
#include <QTextToSpeech>
#include <QtEndian>

#include <algorithm>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A note of a tone: its pitch and length.
struct Note {
    double hertz;
    int milliseconds;
};

// Two rising notes ask for attention kindly; a warning is two high short beeps
// with a gap, told apart from it by ear.
std::vector<Note> notes_of(Speech::Tone tone) {
    if (tone == Speech::Tone::speech_available)
        return {{660, 110}, {880, 140}};
    // Every tone other than speech_available, speech_not_ready included, plays the warning
    // pattern; a pitch of zero is the silent gap.
    return {{1000, 90}, {0, 60}, {1000, 90}};
}

// A sine with 5 ms fades at both ends, so that it starts and stops without a click.
void append_note(QByteArray &pcm, Note note) {
    // Worked example: a 110 ms note at 22050 Hz gives 22050*110/1000 = 2425 samples after
    // truncation, and fade is 22050/200 = 110 samples.
    const int count = SystemSpeech::tone_rate * note.milliseconds / 1000;
    const int fade = SystemSpeech::tone_rate / 200;
    for (int i = 0; i < count; ++i) {
        // The envelope rises from 0 over the first fade samples, falls back to 0 over the last
        // fade samples and is 1 in between; the 0.5 factor keeps the peak at half of full scale.
        const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        const double value =
            note.hertz == 0
                ? 0
                : 0.5 * envelope * std::sin(2 * std::numbers::pi * note.hertz * i / SystemSpeech::tone_rate);
        // Stored little-endian whatever the host's byte order.
        const qint16 sample = qToLittleEndian(static_cast<qint16>(std::lround(value * 32767)));
        pcm.append(reinterpret_cast<const char *>(&sample), sizeof sample);
    }
}

} // namespace

SystemSpeech::SystemSpeech(QObject *parent)
    : QObject(parent), engine_(std::make_unique<QTextToSpeech>("speechd")) {
    engine_->setLocale(QLocale(QLocale::French, QLocale::France));
    engine_->setVolume(volume_);
    connect(engine_.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        // Ready means the previous text has finished, so the queue advances only here, or from say
        // when the engine is already idle.
        if (state == QTextToSpeech::Ready)
            say_next();
    });
    QAudioFormat format;
    format.setSampleRate(tone_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(format);
}

SystemSpeech::~SystemSpeech() {
    // The sink is stopped before it and the buffer it reads are destroyed.
    sink_->stop();
}

void SystemSpeech::say(const QString &text) {
    // Blank or whitespace-only text is dropped and never queued.
    if (text.trimmed().isEmpty())
        return;
    waiting_ << text;
    if (engine_->state() == QTextToSpeech::Ready)
        say_next();
}

void SystemSpeech::say_next() {
    if (!waiting_.isEmpty())
        engine_->say(waiting_.takeFirst());
}

void SystemSpeech::stop() {
    waiting_.clear();
    engine_->stop();
}

void SystemSpeech::sound(Tone tone) {
    // A tone still playing is cut off; the buffer is closed and refilled before the sink reads it
    // again.
    sink_->stop();
    tone_.close();
    tone_.setData(tone_samples(tone));
    tone_.open(QIODevice::ReadOnly);
    sink_->setVolume(volume_);
    sink_->start(&tone_);
}

QByteArray SystemSpeech::tone_samples(Tone tone) {
    QByteArray pcm;
    for (const Note note : notes_of(tone))
        append_note(pcm, note);
    return pcm;
}

void SystemSpeech::set_rate(double rate) {
    // Out-of-range values are clamped rather than rejected. set_volume does the same for 0..1 and
    // keeps the value for later tones.
    engine_->setRate(std::clamp(rate, -1.0, 1.0));
}

void SystemSpeech::set_volume(double volume) {
    volume_ = std::clamp(volume, 0.0, 1.0);
    engine_->setVolume(volume_);
}

} // namespace platform
