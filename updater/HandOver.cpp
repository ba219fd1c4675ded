#include "updater/HandOver.h"

#include "platform/ValueFile.h"

#include <QDir>
#include <QFile>

namespace {

// A relative folder would be taken from whatever folder the updater runs in.
std::optional<QString> absolute_folder(const QByteArray &value) {
    const QString folder = QFile::decodeName(value);
    if (!QDir::isAbsolutePath(folder))
        return std::nullopt;
    return folder.endsWith('/') ? folder : folder + '/';
}

} // namespace

std::optional<HandOver> read_updater_file(const QString &path) {
    const auto values = platform::read_value_file_bytes(path, "[updater]", 8);
    QFile::remove(path);
    if (!values)
        return std::nullopt;
    const auto app_dir = absolute_folder(values->at(1));
    const auto downloads_folder = absolute_folder(values->at(6));
    if (!app_dir || !downloads_folder)
        return std::nullopt;
    // The client compares the first 49 bytes; so does the updater.
    return HandOver{*app_dir, values->at(5).left(49), *downloads_folder, QString::fromUtf8(values->at(7))};
}
