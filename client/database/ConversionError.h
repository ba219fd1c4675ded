#pragma once

#include <QString>

#include <stdexcept>

// Raised when a database column meant as a number does not hold a 32-bit
// decimal integer (an SQL NULL included). It ends the running event handler;
// the window's handler guard shows it and the program goes on.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &text)
        : std::runtime_error(QString("'%1' is not a valid integer value").arg(text).toStdString()) {}
};
