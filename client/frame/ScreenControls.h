#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the screens build their controls with. Every control carries its name
// as its objectName, by which the tests and the screen reader's checks find it.

QPushButton *make_button(QWidget *parent, const char *name, const QString &caption, QRect geometry);

// A line edit named `name`, with its caption above it at caption_place, sized
// to its text: a label named name + "_label" whose buddy the edit is, so that
// a screen reader says the caption for the field.
QLineEdit *make_labelled_edit(QWidget *parent, const char *name, const QString &caption, QRect field,
                              QPoint caption_place);
// The caption make_labelled_edit gave the edit.
QLabel *caption_of(const QLineEdit *edit);

// The colour of the widget's text.
void set_text_colour(QWidget *widget, const QColor &colour);
// The widget's own font at that height in pixels, made bold or left as it is.
void set_font_pixels(QWidget *widget, int pixels, bool bold = false);

// Escape pressed alone clicks the screen's way back; true when it did.
bool escape_clicks(const QKeyEvent &event, QAbstractButton *back);
