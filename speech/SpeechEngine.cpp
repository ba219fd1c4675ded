#include "speech/SpeechEngine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>

namespace speech {

SpeechEngine::SpeechEngine() = default;
SpeechEngine::~SpeechEngine() = default;

void SpeechEngine::begin() {
    retry_ = std::make_unique<QTimer>();
    retry_->setSingleShot(true);
    retry_->setInterval(retry_interval);
    connect(retry_.get(), &QTimer::timeout, this, &SpeechEngine::connect_engine);
    connect_engine();
}

void SpeechEngine::end() {
    retry_.reset();
    if (usable())
        engine_->stop();
    engine_.reset();
}

void SpeechEngine::connect_engine() {
    engine_.reset();
    // Waits here, in this thread only, for speech-dispatcher (started by the library if need be).
    engine_ = std::make_unique<QTextToSpeech>("speechd");
    // An engine that failed is not asked anything more: the library does not
    // survive a call over a connection that broke while it was being made.
    if (usable()) {
        engine_->setLocale(QLocale(QLocale::French, QLocale::France));
        engine_->setRate(rate_);
        engine_->setVolume(volume_);
    }
    connect(engine_.get(), &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { state_changed(state); });
    state_changed(engine_->state());
}

bool SpeechEngine::usable() const {
    return engine_ && engine_->state() != QTextToSpeech::Error;
}

void SpeechEngine::state_changed(int state) {
    const bool ready = state != QTextToSpeech::Error;
    if (ready != ready_) {
        ready_ = ready;
        emit ready_changed(ready);
    }
    if (!ready)
        retry_->start();
    else if (state == QTextToSpeech::Ready)
        say_next();
}

void SpeechEngine::say(const QString &text) {
    waiting_ << text;
    if (usable() && engine_->state() == QTextToSpeech::Ready)
        say_next();
}

void SpeechEngine::say_next() {
    if (!waiting_.isEmpty())
        engine_->say(waiting_.takeFirst());
}

void SpeechEngine::stop() {
    waiting_.clear();
    if (usable())
        engine_->stop();
}

void SpeechEngine::set_rate(double rate) {
    rate_ = rate;
    if (usable())
        engine_->setRate(rate_);
}

void SpeechEngine::set_volume(double volume) {
    volume_ = volume;
    if (usable())
        engine_->setVolume(volume_);
}

} // namespace speech
