#pragma once

#include <QString>

namespace fuzz {

// Extracts the archive at archive_path into a fresh folder of the scratch
// folder, checks that nothing extracted lies outside it (links resolved) and
// that every name of the removal list found there stays inside, then removes
// the folder. Aborts on a breach.
void extract_and_check(const QString &archive_path);

} // namespace fuzz
