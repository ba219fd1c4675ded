/*
 * Loads the logo and background image that the local settings name, copies the background colour
 * and contrast, and turns a high-contrast setting into a full application palette. An unreadable
 * image becomes a null image plus one message in the shared problems list, so a look is still
 * returned. The palette overrides only the roles it lists and keeps the rest of base.
 */
#include "platform/ScreenLook.h"

#include <QImageReader>
#include <QPalette>

namespace platform {

namespace {

// An image file of the working folder; a null image when there is none to read.
QImage read_image(const char *key, const QString &path, QStringList &problems) {
    // An unset setting gives no image and no problem.
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    QImage image = reader.read();
    // The message names the settings file, the key, the path and the reader's own reason.
    if (image.isNull())
        problems << QString("%1: %2=%3 cannot be read (%4); it is not shown")
                        .arg(LocalSettings::file_name, key, path, reader.errorString());
    return image;
}

} // namespace

ScreenLook ScreenLook::load(const LocalSettings &settings, QStringList &problems) {
    ScreenLook look;
    look.logo = read_image("display/logo", settings.display_logo, problems);
    look.background_image =
        read_image("display/background_image", settings.display_background_image, problems);
    look.background_colour = settings.display_background_colour;
    look.contrast = settings.display_contrast;
    return look;
}

QPalette ScreenLook::palette(const QPalette &base) const {
    // Normal contrast changes nothing, so base comes back as given.
    if (!high_contrast())
        return base;
    // Any high-contrast value other than white_on_black gives black text on white.
    const bool dark = contrast == LocalSettings::Contrast::white_on_black;
    const QColor text = dark ? Qt::white : Qt::black;
    const QColor ground = dark ? Qt::black : Qt::white;
    // The focus and the selection stand out from both.
    const QColor highlight = dark ? QColor(255, 215, 0) : QColor(0, 0, 160);
    QPalette p(base);
    // Active and Inactive get the same colours, so the look does not change when a window loses
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                         QPalette::Button, QPalette::ToolTipBase})
            p.setColor(group, role, ground);
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
              QPalette::BrightText, QPalette::PlaceholderText})
            p.setColor(group, role, text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, dark ? Qt::black : Qt::white);
        // Light, Mid and Dark, which draw frames and bevels, take the text colour so that edges
        // stay visible against the ground.
        p.setColor(group, QPalette::Light, text);
        p.setColor(group, QPalette::Mid, text);
        p.setColor(group, QPalette::Dark, text);
    }
    // Disabled text keeps 4.5:1 too: a grey halfway, not a faint one.
    const QColor disabled = dark ? QColor(170, 170, 170) : QColor(90, 90, 90);
    // Only these text roles and grounds get Disabled colours; every other Disabled role keeps the
    // colour it has in base.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(QPalette::Disabled, role, ground);
    return p;
}

} // namespace platform
