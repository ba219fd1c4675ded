#pragma once

#include <QString>

#include <ostream>

// Texts shown as themselves in failures.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
