#pragma once

#include <QString>

namespace platform {

// Speech and short tones on the system's default audio output (a headset
// plugged in takes them). What is said waits its turn after what is being said.
// None of it makes its caller wait for the speech or sound service.
class Speech {
public:
    // The tone at the lock that tells speech is there to be turned on, the
    // tone of a warning that also shows and is spoken, and the tone that
    // answers the speech chord while no speech can be heard yet.
    enum class Tone { speech_available, warning, speech_not_ready };

    // Rate from -1 (slowest) to 1, 0 the voice's own; volume from 0 to 1.
    static constexpr double default_rate = 0;
    static constexpr double default_volume = 0.8;

    virtual ~Speech() = default;
    // Whether what is said can be heard now: the speech service has answered.
    virtual bool ready() const = 0;
    // Said after whatever is being said or waits.
    virtual void say(const QString &text) = 0;
    // What is being said is cut short, and what waits is dropped.
    virtual void stop() = 0;
    // Played at once, speech or not.
    virtual void sound(Tone tone) = 0;
    virtual void set_rate(double rate) = 0;
    virtual void set_volume(double volume) = 0;
};

} // namespace platform
