#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace platform {
class Speech;
struct LocalSettings;
} // namespace platform

// What the client says aloud for a person who cannot see its screens. Speech
// is off until the lock's chord turns it on (or kiolan.ini starts it on);
// then each control that takes the focus is said with its name, role and
// state, and so is every message and error. Tones need no speech: the lock's
// tells speech is there, the end's warnings are sounded as well as shown.
class Announcer : public QObject {
    Q_OBJECT

public:
    // speech may be null: nothing is said or sounded.
    Announcer(platform::Speech *speech, const platform::LocalSettings &settings, QObject *parent = nullptr);

    bool speech_on() const { return on_; }
    // The chord: on says so and where the focus is; off says so last. While
    // the speech service has not answered yet, a tone says so instead.
    void toggle_speech();
    // A new login: speech as kiolan.ini starts it. What is being said goes on.
    void start_again();

    // The lock is up: its tone tells speech is available.
    void lock_shown();
    // A message box or an error, said while it is shown.
    void read_message(const QString &text);
    // What the person asked to hear (the espace's message); none said as such.
    void read_on_request(const QString &text);
    // A warning before the end: sounded, and said with the text shown.
    void warn(const QString &notice);
    // A change the person made or an event they must know of, said if speech is on.
    void announce(const QString &text);

    // A control as it is said when it takes the focus: "Mot de passe, zone de
    // mot de passe, 3 caractères". A password's characters are never said.
    static QString describe(QWidget *control);

private:
    void focus_moved(QWidget *now);
    void say(const QString &text);

    // What changes in the focused control is said as it changes: a box's
    // tick, a character typed into a field (never into a password's).
    void follow(QWidget *now);
    // A field's text changed by the person: what they typed or removed is said.
    void echo(const QLineEdit &edit);

    platform::Speech *speech_;
    QMetaObject::Connection followed_;
    // The followed field's text as last said, to tell what was removed.
    QString followed_text_;
    bool starts_on_;
    bool on_;
    // A message or warning waits to be said: the next focus change (a message
    // box's button, say) does not cut it short.
    bool keep_what_is_said_ = false;
};
