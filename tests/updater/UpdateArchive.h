#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// An entry of an update archive as a test wants it.
struct ArchiveEntry {
    enum class Kind { file, folder, link };
    QString name;
    QByteArray content; // a link's target
    Kind kind = Kind::file;
    bool executable = false;
};

ArchiveEntry file_entry(const QString &name, const QByteArray &content, bool executable = false);
ArchiveEntry folder_entry(const QString &name);
ArchiveEntry link_entry(const QString &name, const QByteArray &target);

// The two ZIP writers the tests make archives with.
enum class ZipWriter {
    // Info-ZIP's zip, over a folder holding the entries (links stored as links):
    // it cannot hold a name with ".." or an absolute name.
    zip_tool,
    // Python's zipfile, which writes names exactly as given.
    python_zipfile,
};

const char *writer_name(ZipWriter writer);

// The bytes of a ZIP archive of entries written by writer; empty when it failed.
QByteArray make_archive(ZipWriter writer, const std::vector<ArchiveEntry> &entries);
