#pragma once

#include "platform/Speech.h"
#include "speech/OwnThread.h"

#include <QStringList>

#include <chrono>
#include <memory>

class QTextToSpeech;
class QTimer;

namespace speech {

// Qt's TextToSpeech through speech-dispatcher, in French, in a thread of its
// own (OwnThread): making the engine connects to speech-dispatcher, which the
// library starts where none runs yet and whose answers it waits for without
// an end. A service that could not be reached is asked again a while later.
class SpeechEngine : public ThreadWorker {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds retry_interval{30};

    SpeechEngine();
    ~SpeechEngine() override;

    void begin() override;
    void end() override;

    // As platform::Speech's, in the engine's thread.
    void say(const QString &text);
    void stop();
    void set_rate(double rate);
    void set_volume(double volume);

signals:
    // The engine can speak (true), or cannot any more (false).
    void ready_changed(bool ready);

private:
    void connect_engine();
    bool usable() const;
    void state_changed(int state);
    void say_next();

    std::unique_ptr<QTextToSpeech> engine_;
    std::unique_ptr<QTimer> retry_;
    // What waits for the engine to be ready: the speechd engine says one text at a time.
    QStringList waiting_;
    double rate_ = platform::Speech::default_rate;
    double volume_ = platform::Speech::default_volume;
    bool ready_ = false;
};

} // namespace speech
