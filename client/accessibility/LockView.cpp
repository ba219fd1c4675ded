/*
 * Holds the visitor's text size index and contrast, starting from and reset to the espace's
 * contrast and x1.
 */
#include "client/accessibility/LockView.h"

#include <iterator>

using Contrast = platform::LocalSettings::Contrast;

LockView::LockView(Contrast espace_contrast)
    : espace_contrast_(espace_contrast), contrast_(espace_contrast) {}

void LockView::next_size() {
    // Wraps through the three magnifications: index 0, 1, 2, then 0.
    size_ = (size_ + 1) % static_cast<int>(std::size(magnifications));
}

void LockView::toggle_contrast() {
    // Light text on black where the espace has none: the usual choice of low vision.
    contrast_ = contrast_ != Contrast::normal          ? Contrast::normal
                : espace_contrast_ != Contrast::normal ? espace_contrast_
                                                       : Contrast::white_on_black;
}

void LockView::start_again() {
    contrast_ = espace_contrast_;
    size_ = 0;
}

QString LockView::size_text() const {
    // Index 0, like any other value, says the usual size.
    switch (size_) {
    case 1:
        return "Texte une fois et demie plus grand";
    case 2:
        return "Texte deux fois plus grand";
    default:
        return "Texte à sa taille habituelle";
    }
}

QString LockView::contrast_text() const {
    return contrast_ == Contrast::normal ? "Contraste élevé désactivé" : "Contraste élevé activé";
}
