/*
 * Turns the client's focus changes, typing and messages into speech through platform::Speech. One
 * application-wide focusChanged connection drives focus_moved. That method first calls follow to
 * hook the new control's toggled or textEdited signal, replacing the hook held in followed_, and
 * then speaks describe's name, role and state text. Every spoken text ends in say, which drops
 * empty text and anything said while on_ is false; tones go straight to Speech and do not depend
 * on on_. keep_what_is_said_ is set by read_message and used up by the next focus change, so one
 * message outlives one focus move.
 */
#include "client/accessibility/Announcer.h"

#include "platform/LocalSettings.h"
#include "platform/Speech.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace {

// The role as a French listener knows it; none where the name says enough.
QString role_text(QAccessible::Role role, const QWidget *control) {
    // Checked before the role, so a masked field is called a password zone whatever role it
    // reports.
    const auto *edit = qobject_cast<const QLineEdit *>(control);
    if (edit && edit->echoMode() != QLineEdit::Normal)
        return "zone de mot de passe";
    switch (role) {
    case QAccessible::Button:
        return "bouton";
    case QAccessible::CheckBox:
        return "case à cocher";
    case QAccessible::RadioButton:
        return "bouton radio";
    case QAccessible::EditableText:
        return "zone de texte";
    case QAccessible::ComboBox:
        return "liste déroulante";
    case QAccessible::List:
        return "liste";
    case QAccessible::ListItem:
        return "élément de liste";
    case QAccessible::SpinBox:
        return "champ numérique";
    case QAccessible::StaticText:
        return "texte";
    // Roles with no French word give an empty string, which describe drops from the joined text.
    default:
        return QString();
    }
}

QString tick_text(bool radio, bool checked) {
    if (radio)
        return checked ? "sélectionné" : "non sélectionné";
    return checked ? "cochée" : "non cochée";
}

// Examples: 0 gives "vide", 1 gives "1 caractère", 3 gives "3 caractères".
QString characters(qsizetype count) {
    if (count == 0)
        return "vide";
    return QString("%1 caractère%2").arg(count).arg(count > 1 ? "s" : "");
}

// Checked or not, the value shown, unavailable, read only.
QStringList state_texts(QAccessibleInterface &control, const QWidget *widget) {
    QStringList states;
    const QAccessible::State state = control.state();
    const QAccessible::Role role = control.role();
    // A checkable button reporting another role is still read as ticked or not; only RadioButton
    // gets the sélectionné wording.
    if (state.checkable || role == QAccessible::CheckBox || role == QAccessible::RadioButton)
        states << tick_text(role == QAccessible::RadioButton, state.checked);
    const auto *edit = qobject_cast<const QLineEdit *>(widget);
    // A masked field's text is never read, only its length; a plain field or a combo box gives its
    // accessible Value, which may be empty.
    if (edit && edit->echoMode() != QLineEdit::Normal)
        states << characters(edit->text().size());
    else if (edit || qobject_cast<const QComboBox *>(widget))
        states << control.text(QAccessible::Value);
    if (state.readOnly)
        states << "lecture seule";
    if (state.disabled)
        states << "indisponible";
    states.removeAll(QString());
    return states;
}

} // namespace

Announcer::Announcer(platform::Speech *speech, const platform::LocalSettings &settings, QObject *parent)
    : QObject(parent), speech_(speech), starts_on_(settings.speech_on), on_(settings.speech_on) {
    if (speech_) {
        // Rate is passed as a fraction of the settings' maximum, and volume as a fraction of 100:
        // a volume of 80 becomes 0.8.
        speech_->set_rate(double(settings.speech_rate) / platform::LocalSettings::max_speech_rate);
        speech_->set_volume(settings.speech_volume / 100.0);
    }
    // One connection for the whole application: any widget gaining focus, in any window, goes
    // through focus_moved.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focus_moved(now); });
}

QString Announcer::describe(QWidget *control) {
    QAccessibleInterface *accessible = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    if (!accessible)
        return QString();
    // Example: a ticked, enabled checkbox named "Son" gives "Son", "case à cocher", "cochée" and
    // is said as "Son, case à cocher, cochée"; empty parts such as a missing name are removed
    // before joining.
    QStringList parts{accessible->text(QAccessible::Name)};
    parts << role_text(accessible->role(), control);
    parts << state_texts(*accessible, control);
    parts.removeAll(QString());
    return parts.join(", ");
}

void Announcer::toggle_speech() {
    if (!speech_)
        return;
    // Nothing could be heard yet: the chord's tone says so, and speech stays as it was.
    if (!speech_->ready()) {
        speech_->sound(platform::Speech::Tone::speech_not_ready);
        return;
    }
    // Whatever is queued is cut so the on/off notice is heard at once, and a waiting message loses
    // its protection.
    speech_->stop();
    keep_what_is_said_ = false;
    if (on_) {
        // Said through Speech directly rather than say(), so it is heard although on_ turns false
        // just after.
        speech_->say("Parole désactivée");
        on_ = false;
        return;
    }
    // on_ is set before the focus description because say() speaks only while on_ is true.
    on_ = true;
    speech_->say("Parole activée");
    say(describe(QApplication::focusWidget()));
}

void Announcer::start_again() {
    on_ = starts_on_;
    keep_what_is_said_ = false;
}

void Announcer::lock_shown() {
    if (speech_)
        speech_->sound(platform::Speech::Tone::speech_available);
}

void Announcer::read_message(const QString &text) {
    say(text);
    // Set after speaking and only while speech is on, so the next focus_moved leaves this message
    // playing; with speech off the flag stays false.
    keep_what_is_said_ = on_;
}

void Announcer::read_on_request(const QString &text) {
    if (on_ && speech_)
        speech_->stop();
    // Blank or whitespace-only text is replaced by a fixed notice, so the request is always
    // answered while speech is on.
    say(text.trimmed().isEmpty() ? "Aucun message de l'espace" : text);
}

void Announcer::warn(const QString &notice) {
    // The tone plays even with speech off; the text then goes through read_message, which speaks
    // only when on.
    if (speech_)
        speech_->sound(platform::Speech::Tone::warning);
    read_message(notice);
}

void Announcer::announce(const QString &text) {
    say(text);
}

void Announcer::follow(QWidget *now) {
    // Each focus change drops the previous control's hook, so only the focused control is
    // followed; disconnecting an empty connection does nothing.
    disconnect(followed_);
    if (auto *box = qobject_cast<QAbstractButton *>(now); box && box->isCheckable()) {
        // Whether it is a radio button is fixed here, when focus arrives, and captured in the
        // lambda.
        const bool radio = QAccessible::queryAccessibleInterface(box)->role() == QAccessible::RadioButton;
        followed_ = connect(box, &QAbstractButton::toggled, this, [this, radio](bool checked) {
            if (on_ && speech_)
                speech_->stop();
            say(tick_text(radio, checked));
        });
    } else if (auto *edit = qobject_cast<QLineEdit *>(now); edit && edit->echoMode() == QLineEdit::Normal) {
        followed_text_ = edit->text();
        // Only textEdited, emitted for the person's edits and not for setText, is followed;
        // password fields are never hooked, so nothing typed there is echoed.
        followed_ = connect(edit, &QLineEdit::textEdited, this, [this, edit] { echo(*edit); });
    }
}

// What the person typed: the character before the cursor; what they removed
// (BackSpace, Delete): the characters gone, not the one left before the cursor.
void Announcer::echo(const QLineEdit &edit) {
    // followed_text_ becomes the new text at once, so each edit is compared with the one just
    // before it.
    const QString before = std::exchange(followed_text_, edit.text());
    const QString &now = followed_text_;
    QString change;
    if (now.size() < before.size()) {
        qsizetype same = 0;
        // Length of the common start: for "chat" becoming "cat", c matches and h differs from a,
        // so same is 1 and change is before.mid(1, 1), "h".
        while (same < now.size() && before[same] == now[same])
            ++same;
        change = before.mid(same, before.size() - now.size());
    } else if (const int at = edit.cursorPosition(); at > 0) {
        change = now.at(at - 1);
    }
    if (change.isEmpty())
        return;
    if (on_ && speech_)
        speech_->stop();
    say(change);
}

void Announcer::focus_moved(QWidget *now) {
    // Called before the on_ check, so fields are followed and followed_text_ stays current even
    // while speech is off.
    follow(now);
    if (!on_ || !speech_ || !now)
        return;
    // The new place is said at once, unless a message is yet to be heard.
    if (!keep_what_is_said_)
        speech_->stop();
    // The protection covers one focus change only.
    keep_what_is_said_ = false;
    say(describe(now));
}

void Announcer::say(const QString &text) {
    if (on_ && speech_ && !text.isEmpty())
        speech_->say(text);
}
