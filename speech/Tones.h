#pragma once

#include "platform/Speech.h"

#include <QByteArray>

namespace speech {

// The samples of the tones: 16-bit signed little-endian mono at tone_rate.
constexpr int tone_rate = 22050;
QByteArray tone_samples(platform::Speech::Tone tone);

} // namespace speech
