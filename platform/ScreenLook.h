#pragma once

#include "platform/LocalSettings.h"

#include <QColor>
#include <QImage>
#include <QStringList>

class QPalette;

namespace platform {

// The espace's own look, read once from the files kiolan.ini names: its logo
// and background for the visitor login, and the contrast of every screen.
struct ScreenLook {
    // Text of the full-screen screens grows by this much in high contrast.
    static constexpr double high_contrast_text_factor = 1.25;

    QImage logo;
    QImage background_image;
    QColor background_colour;
    LocalSettings::Contrast contrast = LocalSettings::Contrast::normal;

    // A file that is missing or cannot be read as an image is left out and
    // said, once, in problems.
    static ScreenLook load(const LocalSettings &settings, QStringList &problems);

    bool high_contrast() const { return contrast != LocalSettings::Contrast::normal; }
    double text_factor() const { return high_contrast() ? high_contrast_text_factor : 1.0; }
    bool has_background() const { return !background_image.isNull() || background_colour.isValid(); }
    // The application's palette for this contrast: base itself when normal.
    QPalette palette(const QPalette &base) const;
};

} // namespace platform
