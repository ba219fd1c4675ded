/*
 * Plays one tone at a time in its own thread. begin makes a mono 16-bit sink at tone_rate and a
 * single buffer, and each play refills that buffer and restarts the sink on it.
 */
#include "speech/TonePlayer.h"

#include "speech/Tones.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>

namespace speech {

TonePlayer::TonePlayer() = default;
TonePlayer::~TonePlayer() = default;

void TonePlayer::begin() {
    QAudioFormat format;
    format.setSampleRate(tone_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = std::make_unique<QAudioSink>(format);
    tone_ = std::make_unique<QBuffer>();
}

void TonePlayer::end() {
    sink_->stop();
    sink_.reset();
    tone_.reset();
}

void TonePlayer::play(platform::Speech::Tone tone, double volume) {
    // Stopped before the buffer is closed and refilled, so the sink never reads it mid-change.
    sink_->stop();
    tone_->close();
    tone_->setData(tone_samples(tone));
    tone_->open(QIODevice::ReadOnly);
    sink_->setVolume(volume);
    sink_->start(tone_.get());
}

} // namespace speech
