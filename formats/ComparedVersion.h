#pragma once

#include <QByteArray>

// The client's version (Updater.txt) and the offered one (update.txt) are
// compared byte for byte, on their first 49 bytes only, as both have always been read.
inline QByteArray compared_version(const QByteArray &value) {
    return value.left(49);
}
