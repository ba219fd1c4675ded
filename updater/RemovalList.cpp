/*
 * Reads the removal list from the extraction folder and deletes it before its names are checked.
 * The first name that leaves the client's folder empties the list and sets problem.
 */
#include "updater/RemovalList.h"

#include "updater/ConfinedPath.h"

#include <QDir>
#include <QFile>

RemovalList read_removal_list(const QString &extract_dir) {
    QFile file(QDir(extract_dir).filePath(removal_list_name));
    RemovalList list;
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QByteArray content = file.readAll();
    // Removed even when a name is then refused.
    file.remove();
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QString name = QFile::decodeName(line);
        if (!stays_inside(name)) {
            list.problem = QString("Nom refusé dans %1 : %2").arg(removal_list_name, name);
            list.names.clear();
            return list;
        }
        list.names << name;
    }
    return list;
}
