/*
 * Helpers for the fuzz targets: a per-process scratch folder entered as the working folder, a file
 * writer that aborts unless every byte is written, and a view of the input without copying.
 */
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {

const QString &scratch_folder() {
    static QTemporaryDir folder(QDir::tempPath() + "/kiolan-fuzz.XXXXXX");
    // Runs once: later calls only return the path.
    static const QString path = [] {
        if (!folder.isValid() || !QDir::setCurrent(folder.path()))
            std::abort();
        return folder.path();
    }();
    return path;
}

void write_file(const QString &path, const std::uint8_t *data, std::size_t size) {
    QFile file(QDir(scratch_folder()).filePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        std::abort();
}

QByteArray bytes(const std::uint8_t *data, std::size_t size) {
    // fromRawData does not copy, so the result is valid only while data lives.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace fuzz
