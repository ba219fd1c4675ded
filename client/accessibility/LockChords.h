#pragma once

#include <QKeySequence>
#include <QObject>

// The key chords that a person who cannot see the screen, or sees it badly,
// uses on every screen of the client, the same everywhere: caught before any
// control sees them. Ctrl+Alt with a letter: no text field takes it, and no
// screen has a shortcut of its own on it.
class LockChords : public QObject {
    Q_OBJECT

public:
    static constexpr QKeyCombination speech{Qt::ControlModifier | Qt::AltModifier, Qt::Key_S};
    static constexpr QKeyCombination larger_text{Qt::ControlModifier | Qt::AltModifier, Qt::Key_T};
    static constexpr QKeyCombination contrast{Qt::ControlModifier | Qt::AltModifier, Qt::Key_C};
    static constexpr QKeyCombination space_message{Qt::ControlModifier | Qt::AltModifier, Qt::Key_M};

    // Watches every key of the application from now on.
    explicit LockChords(QObject *parent = nullptr);

signals:
    void speech_toggled();
    void larger_text_asked();
    void contrast_toggled();
    void space_message_asked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the key was one of the chords, and its signal emitted.
    bool act_on(QKeyCombination pressed);
};
