// kiolan.ini, the optional settings of the client's folder.
#include "fuzz/FuzzSupport.h"
#include "platform/LocalSettings.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::scratch_folder();
    // A new name for each input: QSettings keeps a parsed file in a cache and
    // takes it again while its size and time stamp look the same.
    static unsigned long long count = 0;
    const QString name = QString("kiolan-%1.ini").arg(++count);
    fuzz::write_file(name, data, size);
    platform::LocalSettings::load(name);
    QFile::remove(name);
    return 0;
}
