#include "platform/ValueFile.h"

#include <QFile>

namespace platform {

namespace {

// One fgets-style read: up to and including the next line feed, 499 characters
// at the most; a CR LF line end reads as a line feed, as in text mode.
QByteArray read_line(QFile &file) {
    QByteArray line = file.readLine(500);
    if (line.endsWith("\r\n"))
        line.replace(line.size() - 2, 2, "\n");
    return line;
}

} // namespace

QByteArray line_value(const QByteArray &line) {
    QByteArray value = line.mid(line.lastIndexOf('=') + 1);
    while (value.endsWith('\n') || value.endsWith('\r'))
        value.chop(1);
    return value;
}

std::optional<QList<QByteArray>> read_value_file_bytes(const QString &path, const QByteArray &header,
                                                       int line_count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray first = read_line(file);
    if (first.compare(header + "\n", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QList<QByteArray> values{header};
    for (int i = 1; i < line_count; ++i)
        values << line_value(read_line(file));
    return values;
}

} // namespace platform
