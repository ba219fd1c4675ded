/*
 * Turns a list of ArchiveEntry into the bytes of a ZIP archive with one of two writers.
 * with_zip_tool lays the entries out as real files, folders and links in a temporary folder and
 * runs zip over it. with_python sends the entries as JSON to a short python3 script, which writes
 * each name exactly as given along with its Unix mode. Both return an empty array when any step
 * fails.
 */
#include "tests/updater/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// create_system 3 marks each entry as made on Unix, so readers take the upper 16 bits of
// external_attr as the file mode for a regular file, executable, folder or link. Contents travel
// base64 encoded so that binary bytes survive JSON.
const char *const python_writer = R"(
import base64, json, sys, zipfile
modes = {"file": 0o100644, "executable": 0o100755, "folder": 0o40755, "link": 0o120777}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for entry in json.load(sys.stdin):
        info = zipfile.ZipInfo(entry["name"])
        info.create_system = 3
        info.external_attr = modes[entry["kind"]] << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, base64.b64decode(entry["content"]))
)";

QByteArray read_file(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Success means the process ended within 60 seconds, exited normally and returned code 0.
bool ran(QProcess &process) {
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Parent folders are made first. A link's content is its target, and an executable gets execute
// bits for owner, group and others.
bool write_entry(const QDir &root, const ArchiveEntry &entry) {
    const QString path = root.filePath(entry.name);
    if (entry.kind == ArchiveEntry::Kind::folder)
        return root.mkpath(entry.name);
    if (!root.mkpath(QFileInfo(path).path()))
        return false;
    if (entry.kind == ArchiveEntry::Kind::link)
        return QFile::link(QString::fromUtf8(entry.content), path);
    QFile file(path);
    // A short write counts as a failure too.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(entry.content) == entry.content.size();
    file.close();
    return written && (!entry.executable || file.setPermissions(file.permissions() | QFile::ExeOwner |
                                                                QFile::ExeGroup | QFile::ExeOther));
}

QByteArray with_zip_tool(const std::vector<ArchiveEntry> &entries) {
    const QTemporaryDir stage;
    // The archive goes in a separate folder so that zip, reading "." in the stage, does not take
    // in its own output.
    const QTemporaryDir out;
    const QDir root(stage.path());
    for (const ArchiveEntry &entry : entries)
        if (!write_entry(root, entry))
            return {};
    QProcess zip;
    zip.setWorkingDirectory(stage.path());
    // -y stores links as links; -X leaves out extra attributes.
    zip.start("zip", {"-q", "-r", "-y", "-X", out.filePath("update.zip"), "."});
    // Both temporary folders are removed on return, after the bytes have been read.
    return ran(zip) ? read_file(out.filePath("update.zip")) : QByteArray();
}

QString kind_name(const ArchiveEntry &entry) {
    switch (entry.kind) {
    case ArchiveEntry::Kind::folder:
        return "folder";
    case ArchiveEntry::Kind::link:
        return "link";
    case ArchiveEntry::Kind::file:
        break;
    }
    // Files fall through to here and are split by the executable flag.
    return entry.executable ? "executable" : "file";
}

QByteArray with_python(const std::vector<ArchiveEntry> &entries) {
    QJsonArray list;
    for (const ArchiveEntry &entry : entries)
        list.append(QJsonObject{{"name", entry.name},
                                {"kind", kind_name(entry)},
                                {"content", QString::fromLatin1(entry.content.toBase64())}});
    const QTemporaryDir out;
    QProcess python;
    python.start("python3", {"-c", python_writer, out.filePath("update.zip")});
    python.write(QJsonDocument(list).toJson());
    // Closing the write channel ends stdin, so json.load reads the whole list.
    python.closeWriteChannel();
    return ran(python) ? read_file(out.filePath("update.zip")) : QByteArray();
}

} // namespace

ArchiveEntry file_entry(const QString &name, const QByteArray &content, bool executable) {
    return {name, content, ArchiveEntry::Kind::file, executable};
}

ArchiveEntry folder_entry(const QString &name) {
    return {name, {}, ArchiveEntry::Kind::folder};
}

ArchiveEntry link_entry(const QString &name, const QByteArray &target) {
    return {name, target, ArchiveEntry::Kind::link};
}

const char *writer_name(ZipWriter writer) {
    return writer == ZipWriter::zip_tool ? "zip_tool" : "python_zipfile";
}

QByteArray make_archive(ZipWriter writer, const std::vector<ArchiveEntry> &entries) {
    return writer == ZipWriter::zip_tool ? with_zip_tool(entries) : with_python(entries);
}
