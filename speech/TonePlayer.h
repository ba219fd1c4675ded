#pragma once

#include "platform/Speech.h"
#include "speech/OwnThread.h"

#include <memory>

class QAudioSink;
class QBuffer;

namespace speech {

// The tones, through Qt Multimedia on the system's default output, in a
// thread of their own (OwnThread): the sound server is reached there, and a
// tone plays even while speech-dispatcher is still being waited for.
class TonePlayer : public ThreadWorker {
    Q_OBJECT

public:
    TonePlayer();
    ~TonePlayer() override;
    void begin() override;
    void end() override;

    // Cuts short the tone that plays, if any, and plays this one.
    void play(platform::Speech::Tone tone, double volume);

private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QBuffer> tone_;
};

} // namespace speech
