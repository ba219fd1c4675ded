#pragma once

#include <QKeyCombination>
#include <QObject>

class CounterStrip;
class KioskWindow;

namespace platform {
class HostKeyboard;
}

// "Deconnexion" from the keyboard alone: the strip never takes the keyboard,
// which stays with the visitor's display, so during a session the client
// catches one chord on its whole display, whatever window has the keyboard.
// It asks the strip's question with the keyboard in it; "Non" gives the
// keyboard back to where the visitor was working. Ctrl+Alt with a letter, as
// the lock's own chords; no other chord of the visitor's is caught (their
// desktop has Ctrl+Alt+S for its own screen reader).
class EndChord : public QObject {
    Q_OBJECT

public:
    static constexpr QKeyCombination end_session{Qt::ControlModifier | Qt::AltModifier, Qt::Key_Q};

    // keyboard may be null: no chord is caught then.
    EndChord(KioskWindow &window, CounterStrip &strip, platform::HostKeyboard *keyboard,
             QObject *parent = nullptr);

private:
    // Whether a visitor's session shows its strip.
    bool in_session() const;
    void ask();

    KioskWindow &window_;
    CounterStrip &strip_;
    platform::HostKeyboard *keyboard_;
};
