// Update archives (ZIP files from the update server), extracted with their
// paths confined to the extraction folder.
#include "fuzz/FuzzSupport.h"
#include "updater/ArchiveExtraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Nothing extracted may lie outside the folder: every entry found under it,
// links resolved, is inside it.
void check_confined(const QString &folder) {
    const QString inside = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + "/";
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString resolved = entry.isSymLink() ? QFileInfo(entry.symLinkTarget()).absoluteFilePath()
                                                   : entry.absoluteFilePath();
        if (!QDir::cleanPath(resolved).startsWith(inside))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString &scratch = fuzz::scratch_folder();
    fuzz::write_file("update.zip", data, size);
    QDir destination(scratch + "/extract");
    destination.removeRecursively();
    if (!QDir().mkpath(destination.path()))
        std::abort();
    extract_update_archive(scratch + "/update.zip", destination.path());
    check_confined(destination.path());
    destination.removeRecursively();
    return 0;
}
