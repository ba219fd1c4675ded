/*
 * Creates a named label under parent and sets its font height in pixels, keeping the rest of the
 * label's default font.
 */
#include "widgets/Labels.h"

#include <QLabel>

namespace widgets {

QLabel *make_label(QWidget *parent, const char *name, const QString &text, int pixels) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

} // namespace widgets
