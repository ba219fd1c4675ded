#include "client/sessions/EndChord.h"

#include "client/frame/KioskWindow.h"
#include "client/sessions/CounterStrip.h"
#include "platform/HostKeyboard.h"

EndChord::EndChord(KioskWindow &window, CounterStrip &strip, platform::HostKeyboard *keyboard,
                   QObject *parent)
    : QObject(parent), window_(window), strip_(strip), keyboard_(keyboard) {
    if (!keyboard_)
        return;
    // Caught during a session only: the login and the staff's screens hold
    // the keyboard themselves, and the chord is nothing to them.
    connect(&window_, &KioskWindow::window_mode_set, this, [this](WindowMode mode) {
        keyboard_->catch_chords(mode == WindowMode::counter_strip ? QList{end_session}
                                                                  : QList<QKeyCombination>());
    });
    connect(keyboard_, &platform::HostKeyboard::chord_pressed, this, [this](QKeyCombination chord) {
        if (chord == end_session)
            ask();
    });
    // Whichever way the question came (the chord, or a click on the strip),
    // the keyboard was elsewhere: "Non" gives it back there.
    connect(&strip_, &CounterStrip::question_asked, keyboard_, &platform::HostKeyboard::note_focus);
    connect(&strip_, &CounterStrip::end_declined, this, [this] {
        if (in_session())
            keyboard_->give_back_focus();
    });
}

bool EndChord::in_session() const {
    return window_.window_mode() == WindowMode::counter_strip && window_.isVisible() && strip_.isVisible();
}

void EndChord::ask() {
    if (in_session())
        strip_.ask_to_end();
}
