#pragma once

#include <QString>

// Extracts an update archive (a standard ZIP file) into destination, an empty
// folder, with its subfolders, empty ones included. Every entry is looked at
// before anything is written: an entry whose name is absolute or holds "..",
// a link pointing out of the archive's folder, an entry below one of the
// archive's links, an encrypted entry or one that is neither a file, a folder
// nor a link refuses the whole archive. Files keep
// whether they are executable; links are made last, so that nothing is ever
// written through one. A corrupted entry fails the extraction.
// Gives the reason, in words for the person at the workstation, when the
// archive was refused or could not be extracted; empty when it was extracted.
QString extract_update_archive(const QString &archive, const QString &destination);
