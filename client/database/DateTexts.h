#pragma once

#include <QString>

#include <cstdint>

class QDate;
class QTime;

// Dates and times of day as the shared database's statements carry them.

// "%u-%02u-%02u": the year in full, month and day on two digits (2009-03-07).
QString date_text(const QDate &date);

// Seconds since midnight: hour x 3600 + minute x 60 + second.
std::uint32_t seconds_since_midnight(const QTime &time);
