#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QList>
#include <QObject>

namespace platform {

// The keyboard of the client's whole display, beyond the client's own windows:
// chords caught whichever window has the keyboard (the visitor's nested
// display included, whose programs never see them), and the keyboard handed
// back to the window that had it before the client took it for a question.
class HostKeyboard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Catches these chords on the whole display from now on, instead of any
    // caught before; none: catches nothing. False where they cannot be caught
    // (another client of the display holds one of them).
    virtual bool catch_chords(const QList<QKeyCombination> &chords) = 0;
    // Notes the window that has the keyboard now.
    virtual void note_focus() = 0;
    // Gives the keyboard back to the window noted, if it is still there.
    virtual void give_back_focus() = 0;

signals:
    // A chord caught, once per press, after the application has seen the
    // press (the time of the windows it shows next is the press's).
    void chord_pressed(QKeyCombination chord);
};

// Passive key grabs on the root window of the client's X display, and the
// input focus through the window manager (_NET_ACTIVE_WINDOW). Does nothing
// where the application's display is not X11 (the tests' offscreen platform).
class XcbHostKeyboard : public HostKeyboard, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit XcbHostKeyboard(QObject *parent = nullptr);
    ~XcbHostKeyboard() override;
    XcbHostKeyboard(const XcbHostKeyboard &) = delete;
    XcbHostKeyboard &operator=(const XcbHostKeyboard &) = delete;

    bool catch_chords(const QList<QKeyCombination> &chords) override;
    void note_focus() override;
    void give_back_focus() override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;

private:
    // A chord as the X server reports it: a key code and the modifiers that matter.
    struct Grab {
        QKeyCombination chord;
        quint8 keycode;
        quint16 modifiers;
    };

    void release_all();

    QList<Grab> grabs_;
    quint32 noted_focus_ = 0;
    bool filtering_ = false;
};

} // namespace platform
