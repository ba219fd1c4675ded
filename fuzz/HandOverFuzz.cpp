// The hand-over file Updater.txt, as both programs read it; and the file the
// client writes, from values it was given.
#include "formats/UpdaterFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ValueFile.h"

#include "fuzz/HandOverWriter.h"

#include <QList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::scratch_folder();
    fuzz::write_file("Updater.txt", data, size);
    // A file read is one whose header the value rule accepts, and its version
    // is at most the 49 bytes both programs compare.
    const auto values = platform::read_value_file_bytes("Updater.txt", "[updater]", 8);
    const auto updater_file = read_updater_file("Updater.txt");
    if (updater_file && (!values || updater_file->application_version != values->at(5).left(49)))
        std::abort();

    // Three values, cut at NUL bytes, for the writer.
    const QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const auto part = [&parts](int i) {
        return QString::fromUtf8(i < parts.size() ? parts[i] : QByteArray());
    };
    fuzz::write_hand_over(part(0), part(1), part(2));
    return 0;
}
