#include "platform/ValueFile.h"

#include <QFile>

namespace platform {

namespace {

// One fgets-style read: up to and including the next line feed, 499 characters
// at the most; a CR LF line end reads as a line feed, as in text mode.
QString read_line(QFile &file) {
    QByteArray line = file.readLine(500);
    if (line.endsWith("\r\n"))
        line.replace(line.size() - 2, 2, "\n");
    return QString::fromLatin1(line);
}

} // namespace

QString line_value(const QString &line) {
    QString value = line.mid(line.lastIndexOf('=') + 1);
    while (value.endsWith('\n') || value.endsWith('\r'))
        value.chop(1);
    return value;
}

std::optional<QStringList> read_value_file(const QString &path, const QString &header, int line_count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString first = read_line(file);
    if (first.compare(header + "\n", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringList values{header};
    for (int i = 1; i < line_count; ++i)
        values << line_value(read_line(file));
    return values;
}

} // namespace platform
