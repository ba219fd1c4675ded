/*
 * Catches the four accessibility chords application-wide. An event filter on qApp sees each key
 * press before its target widget, act_on turns a matching chord into its signal, and a matched key
 * is consumed so no control receives it.
 */
#include "client/accessibility/LockChords.h"

#include <QApplication>
#include <QKeyEvent>

LockChords::LockChords(QObject *parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool LockChords::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The modifiers that make a chord; the keypad's and the like do not count.
    constexpr Qt::KeyboardModifiers held_keys =
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    // Auto-repeat is let through, so holding a chord fires its signal once.
    if (key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    // Other modifiers are masked off but the four are kept exactly: Ctrl+Alt+Shift+S does not
    // match speech.
    const QKeyCombination pressed(key->modifiers() & held_keys, Qt::Key(key->key()));
    return act_on(pressed) || QObject::eventFilter(watched, event);
}

bool LockChords::act_on(QKeyCombination pressed) {
    if (pressed == speech)
        emit speech_toggled();
    else if (pressed == larger_text)
        emit larger_text_asked();
    else if (pressed == contrast)
        emit contrast_toggled();
    else if (pressed == space_message)
        emit space_message_asked();
    else
        return false;
    return true;
}
