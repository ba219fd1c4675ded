/*
 * Changes case by moving only the letters A to Z by the fixed code distance between small and
 * capital letters.
 */
#include "client/registration/RegistrationTexts.h"

namespace {

constexpr char16_t case_offset = u'a' - u'A';

bool is_capital(QChar c) {
    return c >= QChar('A') && c <= QChar('Z');
}

bool is_small(QChar c) {
    return c >= QChar('a') && c <= QChar('z');
}

} // namespace

QString lower_ascii(const QString &text) {
    QString result = text;
    for (QChar &c : result)
        if (is_capital(c))
            c = QChar(c.unicode() + case_offset);
    return result;
}

// "éLODIE" lowers to "élodie" and keeps its accented first character, since only a to z are
// raised.
QString capitalised(const QString &text) {
    QString result = lower_ascii(text);
    if (!result.isEmpty() && is_small(result[0]))
        result[0] = QChar(result[0].unicode() - case_offset);
    return result;
}

bool is_other_city(const QString &city) {
    return lower_ascii(city) == "autres";
}
