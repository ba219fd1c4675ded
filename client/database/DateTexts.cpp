/*
 * Turns dates and times of day into the forms the database's statements carry, built straight from
 * the Qt date and time parts.
 */
#include "client/database/DateTexts.h"

#include <QDate>
#include <QTime>

QString date_text(const QDate &date) {
    return QString::asprintf("%u-%02u-%02u", static_cast<unsigned>(date.year()),
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

std::uint32_t seconds_since_midnight(const QTime &time) {
    // 10:05:30 gives 36000 + 300 + 30 = 36330.
    return static_cast<std::uint32_t>(time.hour() * 3600 + time.minute() * 60 + time.second());
}
