#pragma once

#include <QByteArray>
#include <QString>

// Every value of the two configuration files is stored scrambled, so that
// neither file shows readable text. Each character becomes four lower-case
// hexadecimal digits: a random filler between 30 and 199, then the character's
// code plus scramble_offset. This hides the values from a glance, nothing more:
// the files' owner-only permissions are what protects the database password.
constexpr int scramble_offset = 13;

// Printable ASCII (codes 32 to 126). A control character would break the line
// structure of the files and any other character would depend on a code page.
bool is_scramblable(const QString &value);

// Only a scramblable value reads back the same.
QByteArray scramble_text(const QString &value);
// Reads every second pair of digits, from the second one on; an incomplete last
// group of four digits is dropped, and a line shorter than four digits gives "".
QString unscramble_text(const QByteArray &line);
