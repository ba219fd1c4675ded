#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Every target works in a private scratch folder, made once per process and
// entered, since the readers it drives take their files from the working folder.
namespace fuzz {

// Enters the scratch folder (made on the first call) and gives its path.
const QString &scratch_folder();

// Replaces the file at path (relative to the scratch folder) with data.
void write_file(const QString &path, const std::uint8_t *data, std::size_t size);

// The input as bytes, without copying.
QByteArray bytes(const std::uint8_t *data, std::size_t size);

} // namespace fuzz
