#pragma once

#include <QRect>

class QFont;

namespace widgets {

// The full-screen screens are drawn for a screen 768 pixels high; on a taller
// one their fonts, control sizes and positions grow by one factor, so that the
// same layout reads from the same distance. Fonts may grow by a further factor
// of their own (larger text for high contrast). Factor 1 is the design itself.
class ScreenScale {
public:
    static constexpr int design_height = 768;

    ScreenScale() = default;
    explicit ScreenScale(double factor, double text_factor = 1.0);

    // The factor for a screen of that size: the setting when it is a number,
    // else (0, "auto") the screen's height over 768, never below 1.
    static ScreenScale for_screen(QSize screen, double setting, double text_factor = 1.0);

    double factor() const { return factor_; }
    double text_factor() const { return text_factor_; }

    // A design length, position or size on this screen, rounded to pixels.
    int operator()(int design) const;
    QPoint operator()(QPoint design) const;
    QSize operator()(QSize design) const;
    QRect operator()(QRect design) const;
    // A font's height in pixels, from its design height.
    int font_pixels(int design) const;
    // The font with the height of a design font of that many pixels.
    QFont font(QFont font, int design_pixels) const;

    // The largest scale, not above this one nor below 1, at which a screen
    // drawn at design size fits in room.
    ScreenScale fitted(QSize design, QSize room) const;

private:
    double factor_ = 1.0;
    double text_factor_ = 1.0;
};

} // namespace widgets
