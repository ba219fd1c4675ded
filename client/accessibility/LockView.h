#pragma once

#include "platform/LocalSettings.h"

#include <QString>

// The visitor's own choices on the full-screen screens: larger text (x1.5,
// x2) and high contrast on or off, from the espace's settings; a new login
// starts from them again.
class LockView {
public:
    static constexpr double magnifications[] = {1.0, 1.5, 2.0};

    explicit LockView(platform::LocalSettings::Contrast espace_contrast = {});

    // x1, x1.5, x2, then x1 again.
    void next_size();
    void toggle_contrast();
    void start_again();

    double magnification() const { return magnifications[size_]; }
    platform::LocalSettings::Contrast contrast() const { return contrast_; }
    // Said when it changes.
    QString size_text() const;
    QString contrast_text() const;

private:
    platform::LocalSettings::Contrast espace_contrast_;
    platform::LocalSettings::Contrast contrast_;
    int size_ = 0;
};
