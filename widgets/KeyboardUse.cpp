/*
 * Gives the controls of a screen accessible names from their captions, with mnemonic ampersands,
 * outer spaces and trailing colons removed, and never replaces a name already set.
 * prepare_for_keyboard also makes every push button auto-default.
 */
#include "widgets/KeyboardUse.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace widgets {

namespace {

// "Mot de passe :" is read "Mot de passe".
QString spoken(QString caption) {
    caption.remove('&');
    caption = caption.trimmed();
    // Every trailing colon is removed and the text is trimmed again, so "Nom : " and "Nom::" both
    // give "Nom".
    while (caption.endsWith(':'))
        caption.chop(1);
    return caption.trimmed();
}

void name_after_captions_of(QWidget *screen) {
    for (QAbstractButton *button : screen->findChildren<QAbstractButton *>())
        if (button->accessibleName().isEmpty() && !button->text().isEmpty())
            button->setAccessibleName(spoken(button->text()));
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        QWidget *control = label->buddy();
        if (control && control->accessibleName().isEmpty())
            control->setAccessibleName(spoken(label->text()));
    }
}

} // namespace

void name_for_screen_readers(QWidget *screen) {
    name_after_captions_of(screen);
}

void prepare_for_keyboard(QWidget *screen) {
    name_after_captions_of(screen);
    for (QPushButton *button : screen->findChildren<QPushButton *>())
        button->setAutoDefault(true);
}

} // namespace widgets
