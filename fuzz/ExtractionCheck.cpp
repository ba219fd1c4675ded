/*
 * Check shared by the archive targets: extract into a fresh folder, walk every entry, hidden ones
 * and subfolders included, and abort if any entry or link target resolves outside that folder or
 * if a removal-list name escapes.
 */
#include "fuzz/ExtractionCheck.h"

#include "fuzz/FuzzSupport.h"
#include "updater/ArchiveExtraction.h"
#include "updater/ConfinedPath.h"
#include "updater/RemovalList.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>

namespace {

void check_confined(const QString &folder) {
    const QString top = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString inside = top + "/";
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString resolved = entry.isSymLink() ? QFileInfo(entry.symLinkTarget()).absoluteFilePath()
                                                   : entry.absoluteFilePath();
        // A link may lead to the folder itself, never above it.
        const QString place = QDir::cleanPath(resolved);
        // Comparing with top + "/" keeps a sibling such as "/tmp/x/extract2" from passing as
        // inside "/tmp/x/extract".
        if (place != top && !place.startsWith(inside))
            std::abort();
    }
}

} // namespace

namespace fuzz {

void extract_and_check(const QString &archive_path) {
    QDir destination(scratch_folder() + "/extract");
    destination.removeRecursively();
    if (!QDir().mkpath(destination.path()))
        std::abort();
    // The checks run only when the extraction returns an empty result; otherwise the folder is
    // just removed.
    if (extract_update_archive(archive_path, destination.path()).isEmpty()) {
        check_confined(destination.path());
        for (const QString &name : read_removal_list(destination.path()).names)
            if (!stays_inside(name))
                std::abort();
    }
    destination.removeRecursively();
}

} // namespace fuzz
