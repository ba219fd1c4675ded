/*
 * Turns design lengths, points, sizes, rectangles and font heights into pixels on the current
 * screen by one factor, rounding each to the nearest pixel. Fonts are also multiplied by a text
 * factor. for_screen chooses the factor, and fitted lowers it so that a design fits a given room.
 */
#include "widgets/ScreenScale.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace widgets {

ScreenScale::ScreenScale(double factor, double text_factor) : factor_(factor), text_factor_(text_factor) {}

ScreenScale ScreenScale::for_screen(QSize screen, double setting, double text_factor) {
    if (setting > 0)
        return ScreenScale(setting, text_factor);
    // For example, a screen 1080 pixels high gives 1080 / 768 = 1.40625, and a screen 600 pixels
    // high gives 1.
    return ScreenScale(std::max(1.0, static_cast<double>(screen.height()) / design_height), text_factor);
}

int ScreenScale::operator()(int design) const {
    return static_cast<int>(std::lround(design * factor_));
}

QPoint ScreenScale::operator()(QPoint design) const {
    return {(*this)(design.x()), (*this)(design.y())};
}

QSize ScreenScale::operator()(QSize design) const {
    return {(*this)(design.width()), (*this)(design.height())};
}

QRect ScreenScale::operator()(QRect design) const {
    // The top-left corner and the size are scaled separately, so the bottom-right corner comes
    // from the rounded size.
    return {(*this)(design.topLeft()), (*this)(design.size())};
}

int ScreenScale::font_pixels(int design) const {
    // The result is at least one pixel, so a very small factor never gives a font of height zero.
    return std::max(1, static_cast<int>(std::lround(design * factor_ * text_factor_)));
}

QFont ScreenScale::font(QFont font, int design_pixels) const {
    font.setPixelSize(font_pixels(design_pixels));
    return font;
}

ScreenScale ScreenScale::fitted(QSize design, QSize room) const {
    const double across = static_cast<double>(room.width()) / design.width();
    const double down = static_cast<double>(room.height()) / design.height();
    return ScreenScale(std::max(1.0, std::min({factor_, across, down})), text_factor_);
}

} // namespace widgets
