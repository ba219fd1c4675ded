#pragma once

#include "widgets/ScreenScale.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace widgets {

// The places and font heights of a form built at design size, kept so that
// the form can be drawn again at any scale: every place and size grows by the
// scale, every font by the scale's text factor as well, and a caption sized
// to its text is sized to its text again.
class DesignLayout {
public:
    // Records root and the controls in it, through its plain containers.
    void record(QWidget *root);
    void apply(const ScreenScale &scale) const;

private:
    struct Place {
        QPointer<QWidget> widget;
        QRect geometry;
        int font_pixels; // 0: the font of its container
        bool width_fits_text;
        bool height_fits_text;
    };
    void record_children(QWidget *container);
    void record_one(QWidget *widget);

    std::vector<Place> places_;
};

} // namespace widgets
