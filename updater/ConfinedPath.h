#pragma once

#include <QString>

// Names that come with an update (the archive's entries, the lines of
// removemaj.txt, the targets of the archive's links) are relative to the
// client's folder and must never lead out of it.

// Whether name is a relative path inside its folder: not absolute, no ".."
// component, and naming something below the folder rather than the folder itself.
bool stays_inside(const QString &name);

// Whether a link named link_name (which stays inside) with this target points
// inside the folder: a relative target whose ".." components never climb
// above the folder, counted from the link's own folder.
bool link_stays_inside(const QString &link_name, const QString &target);
