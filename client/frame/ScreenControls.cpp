/*
 * Builders and small setters that the screens share. A labelled edit and its caption are tied only
 * by the "_label" name suffix, which caption_of relies on to find the label again.
 */
#include "client/frame/ScreenControls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QPushButton *make_button(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QLineEdit *make_labelled_edit(QWidget *parent, const char *name, const QString &caption, QRect field,
                              QPoint caption_place) {
    // The caption first: a screen reader that walks the controls in order meets it before the field.
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString(name) + "_label");
    label->move(caption_place);
    label->adjustSize();
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(field);
    label->setBuddy(edit);
    return edit;
}

// Looks only among the direct children of the edit's parent, so the label must stay beside the
// edit under that name; with no match, findChild gives nullptr.
QLabel *caption_of(const QLineEdit *edit) {
    return edit->parentWidget()->findChild<QLabel *>(edit->objectName() + "_label",
                                                     Qt::FindDirectChildrenOnly);
}

void set_text_colour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void set_font_pixels(QWidget *widget, int pixels, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    // Passing false leaves the current weight as it is; this never clears bold.
    if (bold)
        font.setBold(true);
    widget->setFont(font);
}

bool escape_clicks(const QKeyEvent &event, QAbstractButton *back) {
    // Escape held with any modifier, Shift for instance, is left to the caller.
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier)
        return false;
    back->click();
    return true;
}
