#include "speech/Tones.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace speech {

namespace {

// A note of a tone: its pitch and length.
struct Note {
    double hertz;
    int milliseconds;
};

// Two rising notes ask for attention kindly; a warning is two high short
// beeps with a gap; "not yet" is two falling low notes. Each is told apart
// from the others by ear.
std::vector<Note> notes_of(platform::Speech::Tone tone) {
    switch (tone) {
    case platform::Speech::Tone::speech_available:
        return {{660, 110}, {880, 140}};
    case platform::Speech::Tone::warning:
        return {{1000, 90}, {0, 60}, {1000, 90}};
    case platform::Speech::Tone::speech_not_ready:
        break;
    }
    return {{440, 120}, {330, 160}};
}

// A sine with 5 ms fades at both ends, so that it starts and stops without a click.
void append_note(QByteArray &pcm, Note note) {
    const int count = tone_rate * note.milliseconds / 1000;
    const int fade = tone_rate / 200;
    for (int i = 0; i < count; ++i) {
        const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        const double value =
            note.hertz == 0 ? 0
                            : 0.5 * envelope * std::sin(2 * std::numbers::pi * note.hertz * i / tone_rate);
        const qint16 sample = qToLittleEndian(static_cast<qint16>(std::lround(value * 32767)));
        pcm.append(reinterpret_cast<const char *>(&sample), sizeof sample);
    }
}

} // namespace

QByteArray tone_samples(platform::Speech::Tone tone) {
    QByteArray pcm;
    for (const Note note : notes_of(tone))
        append_note(pcm, note);
    return pcm;
}

} // namespace speech
