#pragma once

#include <QString>
#include <QStringList>

// The updater's work on the client's folder. Everything is done with
// file-system calls: no name ever reaches a command interpreter. Names are
// relative to the folders given, which end with "/"; the functions that can
// fail give the reason, in words for the person at the workstation, and an
// empty text when all went through.

// Every entry of a folder's tree, relative to it, each folder before what it
// holds. Links are listed, never followed.
QStringList tree_entries(const QString &folder);

// Checks, before anything is downloaded, that the client's folder and the
// downloads folder (made when missing) are real folders that this account may
// write: a packaged install that only root may change is not updated.
QString check_client_folder(const QString &app_dir, const QString &downloads_folder);

// Checks, before the client is stopped, that the extracted update can be
// written: every folder of the update that already exists in the client's
// folder is a real folder (not a link) that this account may write, no file of
// the update would replace a folder, and every name to remove lies in such folders.
QString check_update_targets(const QString &app_dir, const QString &extract_dir,
                             const QStringList &removed_names);

// Saves into backup_dir (made afresh) every file that the update replaces: the
// removed names and the files of extract_dir that already exist in app_dir,
// under their relative names. Only once all are saved are the removed names
// deleted from app_dir.
QString backup_replaced_files(const QString &app_dir, const QString &extract_dir,
                              const QStringList &removed_names, const QString &backup_dir);

// Copies the tree of extract_dir over app_dir, subfolders, hidden files and
// links included. Each file is written beside its place and renamed over it, so
// a file in use or not writable is replaced, and a file is never left half written.
QString install_update_files(const QString &extract_dir, const QString &app_dir);

// Puts every file of backup_dir back in its place in app_dir.
QString restore_backup(const QString &backup_dir, const QString &app_dir);

// Removes a folder with everything in it; links in it are removed, not followed.
void remove_tree(const QString &folder);
