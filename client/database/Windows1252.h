#pragma once

#include <QByteArray>
#include <QString>

// The shared database and the MD5 digests of passwords speak Windows-1252.
// A character with no Windows-1252 byte becomes '?'.
QByteArray to_windows1252(const QString &text);
QString from_windows1252(const QByteArray &bytes);
