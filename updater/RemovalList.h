#pragma once

#include <QString>
#include <QStringList>

// The list of the files that an update retires, "removemaj.txt" at the top of
// the archive: one name a line, relative to the client's folder.
constexpr const char *removal_list_name = "removemaj.txt";

struct RemovalList {
    QStringList names; // in file order
    // Why the list is refused (a name that leads out of the client's folder);
    // empty when it is taken.
    QString problem;
};

// Reads the list in extract_dir and deletes it there, so that it is not
// installed. No list names nothing. A last line without a line break counts
// like the others; a CR before the line break is not part of the name; a
// blank line names nothing (it would name the client's folder itself).
RemovalList read_removal_list(const QString &extract_dir);
