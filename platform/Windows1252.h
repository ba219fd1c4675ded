#pragma once

#include <QByteArray>
#include <QString>

// The shared database, the MD5 digests of passwords and the values of the
// configuration files speak Windows-1252.
// A character with no Windows-1252 byte becomes '?'.
QByteArray to_windows1252(const QString &text);
QString from_windows1252(const QByteArray &bytes);
