#pragma once

#include "platform/Speech.h"

#include <QStringList>

// Speech that records, in order, what it was asked to say and sound: a text
// as itself, a stop as "<stop>", a tone as "<tone: available>" or "<tone: warning>".
class RecordingSpeech : public platform::Speech {
public:
    void say(const QString &text) override { record << text; }
    void stop() override { record << "<stop>"; }
    void sound(Tone tone) override {
        record << (tone == Tone::speech_available ? "<tone: available>" : "<tone: warning>");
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
    double rate = 0;
    double volume = 1;
};
