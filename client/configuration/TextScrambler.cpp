/*
 * Turns each configuration value into groups of four hexadecimal digits and back: scramble_text
 * converts the text to Windows-1252 bytes, and unscramble_text reads only the second pair of each
 * group and converts back.
 */
#include "client/configuration/TextScrambler.h"

#include "platform/Windows1252.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Pads to two digits: 13 gives "0d".
QByteArray two_hex_digits(int value) {
    return QByteArray::number(value, 16).rightJustified(2, '0');
}

// A damaged digit reads as 0: the value is then wrong, as with any damaged file.
int hex_digit_value(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return 0;
}

} // namespace

bool is_scramblable(const QString &value) {
    return std::all_of(value.begin(), value.end(),
                       [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

QByteArray scramble_text(const QString &value) {
    QByteArray scrambled;
    scrambled.reserve(value.size() * 4);
    for (const char byte : to_windows1252(value)) {
        // The filler, 30 to 199, always takes exactly two digits and is ignored on reading.
        scrambled += two_hex_digits(QRandomGenerator::global()->bounded(30, 200));
        // 'A' (65) plus 13 is 78, written "4e".
        scrambled += two_hex_digits(static_cast<unsigned char>(byte) + scramble_offset);
    }
    return scrambled;
}

QString unscramble_text(const QByteArray &line) {
    QByteArray bytes;
    // Starts at 2 to skip the filler; "1f4e" reads "4e", 78, back to 'A'.
    for (qsizetype pos = 2; pos + 2 <= line.size(); pos += 4) {
        const int value = hex_digit_value(line[pos]) * 16 + hex_digit_value(line[pos + 1]);
        // The mask wraps values below the offset into a byte.
        const auto byte = static_cast<char>((value - scramble_offset) & 0xFF);
        // Other readers of these files keep values as zero-terminated texts.
        if (byte == '\0')
            break;
        bytes += byte;
    }
    return from_windows1252(bytes);
}
