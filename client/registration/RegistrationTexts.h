#pragma once

#include <QString>

// Text rules of the registration, which change the case of the letters A to Z
// only: accented letters and every other character stay as typed.

// The letters A to Z made small.
QString lower_ascii(const QString &text);
// The first character a capital and the others small.
QString capitalised(const QString &text);
// "Autres", whatever the case of its letters: the city the visitor types in.
bool is_other_city(const QString &city);
