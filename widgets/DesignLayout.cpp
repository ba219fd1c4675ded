#include "widgets/DesignLayout.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

namespace widgets {

namespace {

// A container the form made to group controls, not a control's own inner parts.
bool plain_container(const QWidget *widget) {
    const QMetaObject *kind = widget->metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
}

// Captions that size themselves to their text: labels, check and radio boxes.
bool caption(const QWidget *widget) {
    return qobject_cast<const QLabel *>(widget) ||
           (qobject_cast<const QAbstractButton *>(widget) && !qobject_cast<const QPushButton *>(widget));
}

} // namespace

void DesignLayout::record(QWidget *root) {
    places_.clear();
    places_.push_back({root, root->geometry(), QFontInfo(root->font()).pixelSize(), false, false});
    record_children(root);
}

void DesignLayout::record_children(QWidget *container) {
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        record_one(child);
        if (plain_container(child))
            record_children(child);
    }
}

void DesignLayout::record_one(QWidget *widget) {
    const int own_font = widget->testAttribute(Qt::WA_SetFont) ? QFontInfo(widget->font()).pixelSize() : 0;
    const QSize hint = widget->sizeHint();
    const bool sized = caption(widget);
    places_.push_back({widget, widget->geometry(), own_font, sized && widget->width() == hint.width(),
                       sized && widget->height() == hint.height()});
}

void DesignLayout::apply(const ScreenScale &scale) const {
    // Fonts first, the root's before its children's, so that the sizes of
    // the texts are known when the places are set.
    for (const Place &place : places_)
        if (place.widget && place.font_pixels > 0)
            place.widget->setFont(scale.font(place.widget->font(), place.font_pixels));
    for (const Place &place : places_) {
        if (!place.widget)
            continue;
        QRect geometry = scale(place.geometry);
        const QSize hint = place.widget->sizeHint();
        if (place.width_fits_text)
            geometry.setWidth(hint.width());
        if (place.height_fits_text)
            geometry.setHeight(hint.height());
        place.widget->setGeometry(geometry);
    }
}

} // namespace widgets
