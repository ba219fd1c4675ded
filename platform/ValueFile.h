#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The small "key=value" files of the update hand-over (Updater.txt, update.txt).
// Lines are read as fgets reads them with a 500-byte buffer: at most 499
// characters a read. The value of a line is the text after its last "=",
// without the line break; the text before it is not interpreted.
QByteArray line_value(const QByteArray &line);

// Reads the first line_count lines of a value file whose first line must be
// header followed by a line break (ASCII letter case aside). Gives the value of
// each line as the file's bytes (index 0 is the header line; a line past the end
// of the file gives an empty value), or nothing when the file is missing, empty
// or has another header. Values compared "byte for byte" are compared in this form.
std::optional<QList<QByteArray>> read_value_file_bytes(const QString &path, const QByteArray &header,
                                                       int line_count);

} // namespace platform
