/*
 * Checks, backs up, installs and restores an update's files in the client's folder with direct
 * file-system calls. The expected order is check_client_folder before downloading,
 * check_update_targets before the client stops, then backup_replaced_files and
 * install_update_files, with restore_backup putting saved files back. All of them walk trees
 * through tree_entries, whose sorted names put each folder before its contents. Files and links
 * are copied beside their place under a ".relevo-new" name and renamed over it, and links are
 * copied as links.
 */
#include "updater/ClientFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

QString not_writable(const QString &folder) {
    return QString("Le dossier %1 n'est pas modifiable par ce compte").arg(folder);
}

QString not_a_folder(const QString &path) {
    return QString("%1 n'est pas un dossier").arg(path);
}

bool is_writable_folder(const QString &folder) {
    // Both write and search permission on a folder are needed to create, rename or delete entries
    // in it.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool is_real_folder(const QFileInfo &info) {
    return info.isDir() && !info.isSymLink();
}

// Something is at path, a dangling link included.
bool is_present(const QFileInfo &info) {
    // exists() follows a link, so a link to nothing reports false there; isSymLink sees the link
    // itself.
    return info.exists() || info.isSymLink();
}

// A folder of the update that the client's folder already has must be a real,
// writable folder.
QString check_existing_folder(const QString &path) {
    const QFileInfo info(path);
    if (!is_present(info))
        return {};
    if (!is_real_folder(info))
        return not_a_folder(path);
    return is_writable_folder(path) ? QString() : not_writable(path);
}

// Each folder from app_dir down to the one holding name.
QString check_folders_of(const QString &app_dir, const QString &name) {
    QStringList parts = name.split('/', Qt::SkipEmptyParts);
    // Drops the last component, the entry itself: for "a/b/c.txt" the folders checked are app_dir
    // + "a/" and app_dir + "a/b/".
    parts.removeLast();
    QString folder = app_dir;
    for (const QString &part : parts) {
        // app_dir ends with "/", so each step appends one component and its slash.
        folder += part + '/';
        if (const QString problem = check_existing_folder(folder); !problem.isEmpty())
            return problem;
    }
    return {};
}

// Copies a file, with its permissions, or a link as a link, to a new path.
bool copy_entry(const QString &source, const QString &target) {
    const QFileInfo info(source);
    if (!QDir().mkpath(QFileInfo(target).path()))
        return false;
    if (info.isSymLink()) {
        // readlink does not terminate its result, so one byte of the buffer is kept for the
        // terminator added below.
        char link[4096];
        const ssize_t length = ::readlink(QFile::encodeName(source).constData(), link, sizeof link - 1);
        if (length < 0)
            return false;
        link[length] = '\0';
        return ::symlink(link, QFile::encodeName(target).constData()) == 0;
    }
    // QFile::copy does not overwrite an existing target, which is why callers hand it a new path;
    // permissions are copied afterwards so executables stay executable.
    return QFile::copy(source, target) && QFile::setPermissions(target, QFile::permissions(source));
}

// Writes source beside target and renames it over target.
bool replace_entry(const QString &source, const QString &target) {
    const QString fresh = target + ".relevo-new";
    // Clears a leftover from an interrupted run, which would make the copy fail.
    QFile::remove(fresh);
    if (!copy_entry(source, fresh))
        return false;
    // fresh lies beside target, so rename replaces target in one step; if target is a link, the
    // link is replaced, not what it points to.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(fresh);
    return false;
}

// Copies every file and link of from's tree over to's, making folders as needed.
QString copy_tree_over(const QString &from, const QString &to) {
    for (const QString &name : tree_entries(from)) {
        const QFileInfo source(from + name);
        const QString target = to + name;
        const bool done =
            is_real_folder(source) ? QDir().mkpath(target) : replace_entry(source.filePath(), target);
        if (!done)
            return QString("Copie impossible : %1").arg(target);
    }
    return {};
}

} // namespace

QStringList tree_entries(const QString &folder) {
    QStringList names;
    // Without FollowSymlinks the iterator does not descend into linked folders; Hidden makes it
    // list dotfiles too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        names << base.relativeFilePath(it.next());
    // A folder's name is a prefix of its entries' names, so it sorts first.
    names.sort();
    return names;
}

QString check_client_folder(const QString &app_dir, const QString &downloads_folder) {
    if (!is_real_folder(QFileInfo(app_dir)))
        return not_a_folder(app_dir);
    if (!is_writable_folder(app_dir))
        return not_writable(app_dir);
    // mkpath makes the downloads folder when missing and succeeds when it already exists.
    if (!QDir().mkpath(downloads_folder) || !is_writable_folder(downloads_folder))
        return not_writable(downloads_folder);
    return {};
}

QString check_update_targets(const QString &app_dir, const QString &extract_dir,
                             const QStringList &removed_names) {
    for (const QString &name : tree_entries(extract_dir)) {
        const QFileInfo target(app_dir + name);
        // A folder of the update needs its target to be absent or a real writable folder; a file
        // or link only needs its target not to be a real folder. Example: the update ships "lib/"
        // while the client's "lib" is a link, so not_a_folder is given.
        const QString problem =
            is_real_folder(QFileInfo(extract_dir + name))
                ? check_existing_folder(target.filePath())
                : (is_real_folder(target) ? QString("%1 est un dossier").arg(target.filePath()) : QString());
        if (!problem.isEmpty())
            return problem;
    }
    // Deleting a name writes into its parent folders, so those are checked too.
    for (const QString &name : removed_names)
        if (const QString problem = check_folders_of(app_dir, name); !problem.isEmpty())
            return problem;
    return {};
}

QString backup_replaced_files(const QString &app_dir, const QString &extract_dir,
                              const QStringList &removed_names, const QString &backup_dir) {
    // Emptied first so that a later restore brings back only this update's saves.
    remove_tree(backup_dir);
    if (!QDir().mkpath(backup_dir))
        return not_writable(backup_dir);
    QStringList replaced = removed_names;
    for (const QString &name : tree_entries(extract_dir))
        if (!is_real_folder(QFileInfo(extract_dir + name)))
            replaced << name;
    // A name both removed and shipped is saved once; a second copy_entry to the same backup path
    // would fail, since the copy does not overwrite.
    replaced.removeDuplicates();
    for (const QString &name : replaced) {
        const QFileInfo existing(app_dir + name);
        // Missing entries and folders are skipped: only existing files and links are saved.
        if (is_present(existing) && !is_real_folder(existing) &&
            !copy_entry(existing.filePath(), backup_dir + name))
            return QString("Sauvegarde impossible : %1").arg(existing.filePath());
    }
    // Deletion starts only after every save succeeded, so a failed backup leaves app_dir
    // unchanged.
    for (const QString &name : removed_names) {
        const QFileInfo existing(app_dir + name);
        if (is_present(existing) && !is_real_folder(existing) && !QFile::remove(existing.filePath()))
            return QString("Suppression impossible : %1").arg(existing.filePath());
    }
    return {};
}

QString install_update_files(const QString &extract_dir, const QString &app_dir) {
    return copy_tree_over(extract_dir, app_dir);
}

QString restore_backup(const QString &backup_dir, const QString &app_dir) {
    return copy_tree_over(backup_dir, app_dir);
}

void remove_tree(const QString &folder) {
    // cleanPath drops a trailing "/", so a link given as a folder name is seen as the link, and
    // only the link is removed, not what it points to.
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.isSymLink())
        QFile::remove(info.filePath());
    else
        QDir(folder).removeRecursively();
}
