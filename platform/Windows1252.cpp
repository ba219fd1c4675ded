/*
 * Converts between QString and Windows-1252 bytes at one byte per UTF-16 unit. ASCII and 0xA0–0xFF
 * pass straight through, 0x80–0x9F go through the table, and any other unit encodes as '?'.
 */
#include "platform/Windows1252.h"

#include <array>

namespace {

// Unicode code points of bytes 0x80..0x9F; 0 where the byte is undefined and is
// passed through as the C1 control of the same value.
constexpr std::array<char16_t, 32> high_controls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // A linear search of the 32 entries. A zero entry compares as 0x80+i, so the C1 control of an
    // undefined byte maps back to that byte.
    for (std::size_t i = 0; i < high_controls.size(); ++i) {
        const char16_t mapped = high_controls[i] ? high_controls[i] : char16_t(0x80 + i);
        if (mapped == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray to_windows1252(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each UTF-16 unit is encoded on its own, so a character outside the BMP yields two bytes.
    for (const QChar c : text)
        bytes.append(encode(c.unicode()));
    return bytes;
}

QString from_windows1252(const QByteArray &bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // For a byte outside 0x80–0x9F, or one whose table entry is zero, the byte value itself is
        // the code point.
        if (u >= 0x80 && u <= 0x9F && high_controls[u - 0x80])
            text.append(QChar(high_controls[u - 0x80]));
        else
            text.append(QChar(u));
    }
    return text;
}
