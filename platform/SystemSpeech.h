#pragma once

#include "platform/Speech.h"

#include <QBuffer>
#include <QObject>
#include <QStringList>

#include <memory>

class QAudioSink;
class QTextToSpeech;

namespace platform {

// Speech through Qt's TextToSpeech and speech-dispatcher, in French; tones
// through Qt Multimedia. Both reach the system's default output. Without
// speech-dispatcher or an audio output, nothing is heard and nothing fails.
class SystemSpeech : public QObject, public Speech {
    Q_OBJECT

public:
    explicit SystemSpeech(QObject *parent = nullptr);
    ~SystemSpeech() override;

    void say(const QString &text) override;
    void stop() override;
    void sound(Tone tone) override;
    void set_rate(double rate) override;
    void set_volume(double volume) override;

    // The samples of a tone: 16-bit signed mono at tone_rate, for whoever checks them.
    static constexpr int tone_rate = 22050;
    static QByteArray tone_samples(Tone tone);

private:
    void say_next();

    std::unique_ptr<QTextToSpeech> engine_;
    // What waits for the engine to be ready: the speechd engine says one text at a time.
    QStringList waiting_;
    std::unique_ptr<QAudioSink> sink_;
    QBuffer tone_;
    double volume_ = default_volume;
};

} // namespace platform
