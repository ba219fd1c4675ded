#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace widgets {

// A label of a form, as the form designer gives it: its name (its objectName),
// its text and its font height in pixels.
QLabel *make_label(QWidget *parent, const char *name, const QString &text, int pixels);

} // namespace widgets
