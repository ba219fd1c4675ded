#pragma once

#include "platform/Speech.h"
#include "speech/OwnThread.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace speech {

class SpeechEngine;
class TonePlayer;

// Speech through Qt's TextToSpeech and speech-dispatcher, in French; tones
// through Qt Multimedia. Both reach the system's default output, each from a
// thread of its own: the caller (the window's thread) never waits for
// speech-dispatcher, which may still be starting, or may never answer, nor for
// the sound server. Speech is ready once speech-dispatcher has answered;
// without it or an audio output, nothing is heard and nothing fails.
class SystemSpeech : public QObject, public platform::Speech {
    Q_OBJECT

public:
    // How long speech-dispatcher has to answer before the client says that it did not.
    static constexpr std::chrono::seconds answer_deadline{15};

    explicit SystemSpeech(QObject *parent = nullptr);
    ~SystemSpeech() override;

    bool ready() const override { return ready_; }
    void say(const QString &text) override;
    void stop() override;
    void sound(Tone tone) override;
    void set_rate(double rate) override;
    void set_volume(double volume) override;

signals:
    void ready_changed(bool ready);

private:
    SpeechEngine &engine() const;
    TonePlayer &tones() const;
    void engine_ready(bool ready);
    void past_deadline();

    OwnThread tone_thread_;
    OwnThread engine_thread_;
    QTimer deadline_;
    double volume_ = default_volume;
    bool ready_ = false;
};

} // namespace speech
