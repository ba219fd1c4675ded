#pragma once

#include "platform/Speech.h"

#include <QStringList>

// Speech that records, in order, what it was asked to say and sound: a text
// as itself, a stop as "<stop>", a tone as "<tone: available>", "<tone: warning>"
// or "<tone: not ready>". Ready unless a test says otherwise.
class RecordingSpeech : public platform::Speech {
public:
    bool ready() const override { return is_ready; }
    void say(const QString &text) override { record << text; }
    void stop() override { record << "<stop>"; }
    void sound(Tone tone) override {
        switch (tone) {
        case Tone::speech_available:
            record << "<tone: available>";
            break;
        case Tone::warning:
            record << "<tone: warning>";
            break;
        case Tone::speech_not_ready:
            record << "<tone: not ready>";
            break;
        }
    }
    void set_rate(double value) override { rate = value; }
    void set_volume(double value) override { volume = value; }

    // What was said, without the stops and tones.
    QStringList said() const {
        QStringList texts;
        for (const QString &entry : record)
            if (!entry.startsWith('<'))
                texts << entry;
        return texts;
    }

    QStringList record;
    bool is_ready = true;
    double rate = 0;
    double volume = 1;
};
