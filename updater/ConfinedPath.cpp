/*
 * Decides whether names from an update stay inside the client's folder by splitting them on "/"
 * and walking the components while counting depth.
 */
#include "updater/ConfinedPath.h"

#include <QStringList>

namespace {

// The depth below the folder that walking components from depth reaches, or
// -1 once a ".." climbs above the folder.
int walk(int depth, const QStringList &components) {
    for (const QString &component : components) {
        if (component == "..")
            --depth;
        else if (component != ".")
            ++depth;
        // Checked after every step: for "a/../../b" the depth goes 1, 0, -1 and the walk stops
        // there.
        if (depth < 0)
            return -1;
    }
    return depth;
}

QStringList components(const QString &path) {
    return path.split('/', Qt::SkipEmptyParts);
}

} // namespace

bool stays_inside(const QString &name) {
    if (name.isEmpty() || name.startsWith('/') || name.contains(QChar(0)))
        return false;
    const QStringList parts = components(name);
    // Depth 0 is the folder itself, as for "./.", which names nothing below it.
    return !parts.contains("..") && walk(0, parts) > 0;
}

bool link_stays_inside(const QString &link_name, const QString &target) {
    if (target.isEmpty() || target.startsWith('/') || target.contains(QChar(0)))
        return false;
    QStringList folder = components(link_name);
    if (!folder.isEmpty())
        folder.removeLast();
    const int depth = walk(0, folder);
    // For link "d/l" the walk starts at depth 1, so target "../x" goes 0, 1 and is kept, while
    // "../../x" reaches -1.
    return depth >= 0 && walk(depth, components(target)) >= 0;
}
