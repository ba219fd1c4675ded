#pragma once

#include <QString>

// MD5 digest (RFC 1321) of the text's Windows-1252 bytes, as 32 lower-case
// hexadecimal digits: the form in which passwords reach the accounts table.
QString md5_hex(const QString &text);
