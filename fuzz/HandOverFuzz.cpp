// The hand-over file Updater.txt, as the client's update check reads it and as
// relevo reads it; and the file the client writes, from values it was given.
#include "fuzz/FuzzSupport.h"
#include "platform/ValueFile.h"
#include "updater/HandOver.h"

#include "fuzz/HandOverWriter.h"

#include <QList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::scratch_folder();
    fuzz::write_file("Updater.txt", data, size);
    // The client's update check and relevo must read the same version: the
    // first differing from the offered one while the other does not would
    // start an update that relevo then finds needless, at every start.
    const auto values = platform::read_value_file_bytes("Updater.txt", "[updater]", 8);
    const QByteArray client_version = values ? values->at(5).left(49) : QByteArray();
    const auto hand_over = read_updater_file("Updater.txt");
    if (hand_over && (!values || hand_over->local_version != client_version))
        std::abort();

    // Three values, cut at NUL bytes, for the writer.
    const QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const auto part = [&parts](int i) {
        return QString::fromUtf8(i < parts.size() ? parts[i] : QByteArray());
    };
    fuzz::write_hand_over(part(0), part(1), part(2));
    return 0;
}
