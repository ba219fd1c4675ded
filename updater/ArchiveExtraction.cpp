#include "updater/ArchiveExtraction.h"

#include "updater/ConfinedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

struct ArchiveClose {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryClose {
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

// The longest link target taken: a path, not content.
constexpr zip_uint64_t max_link_target = 4096;

enum class Kind { file, folder, link };

struct Planned {
    zip_uint64_t index;
    QString name;
    Kind kind;
    bool executable = false;
    QByteArray link_target;
};

QString refused_entry(const QString &name) {
    return QString("Chemin refusé dans l'archive : %1").arg(name);
}

// The kind an entry's attributes give. Archives written on Unix carry the
// file's mode in the upper half of the external attributes; others only mark
// folders with a trailing "/".
std::optional<Kind> entry_kind(zip_t *archive, zip_uint64_t index, const QString &name, bool &executable) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return std::nullopt;
    const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    executable = (mode & 0111) != 0;
    if (S_ISLNK(mode))
        return Kind::link;
    if (name.endsWith('/') || S_ISDIR(mode))
        return Kind::folder;
    if (mode == 0 || S_ISREG(mode))
        return Kind::file;
    return std::nullopt;
}

std::optional<QByteArray> read_entry(zip_t *archive, zip_uint64_t index, zip_uint64_t size) {
    const Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return std::nullopt;
    QByteArray content(static_cast<qsizetype>(size), '\0');
    if (zip_fread(entry.get(), content.data(), size) != static_cast<zip_int64_t>(size))
        return std::nullopt;
    return content;
}

// The path's components, without empty ones and ".": "a//./b" and "a/b" name
// the same place.
QString normalized(const QString &name) {
    QStringList parts = name.split('/', Qt::SkipEmptyParts);
    parts.removeAll(".");
    return parts.join('/');
}

// An entry below one of the archive's links: extracting it would go through
// the link, which leads elsewhere than its name says (a link "a/up" to ".."
// puts "a/up/x" at "x"), so the confinement checked on names would not hold.
std::optional<QString> entry_below_a_link(const std::vector<Planned> &plan) {
    QSet<QString> links;
    for (const Planned &entry : plan)
        if (entry.kind == Kind::link)
            links.insert(normalized(entry.name));
    if (links.isEmpty())
        return std::nullopt;
    for (const Planned &entry : plan) {
        const QString name = normalized(entry.name);
        for (qsizetype end = name.indexOf('/'); end >= 0; end = name.indexOf('/', end + 1))
            if (links.contains(name.left(end)))
                return entry.name;
    }
    return std::nullopt;
}

// Every entry, looked at before anything is written; the reason when one is refused.
QString plan_extraction(zip_t *archive, std::vector<Planned> &plan) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            return "Archive illisible";
        const QString name = QString::fromUtf8(stat.name);
        if (!stays_inside(name))
            return refused_entry(name);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return QString("Entrée chiffrée dans l'archive : %1").arg(name);
        Planned entry{index, name, Kind::file, false, {}};
        const auto kind = entry_kind(archive, index, name, entry.executable);
        if (!kind)
            return QString("Entrée d'un type refusé dans l'archive : %1").arg(name);
        entry.kind = *kind;
        if (entry.kind == Kind::link) {
            const auto target =
                stat.size <= max_link_target ? read_entry(archive, index, stat.size) : std::nullopt;
            if (!target || !link_stays_inside(name, QString::fromUtf8(*target)))
                return QString("Lien refusé dans l'archive : %1").arg(name);
            entry.link_target = *target;
        }
        plan.push_back(entry);
    }
    if (const auto below = entry_below_a_link(plan))
        return refused_entry(*below);
    return {};
}

// Copies an entry into a new file; false when the entry is corrupted (its CRC
// is checked as the last bytes are read) or the file cannot be written.
bool write_file(zip_t *archive, const Planned &entry, const QString &path) {
    const Entry source(zip_fopen_index(archive, entry.index, 0));
    if (!source || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               entry.executable ? 0755 : 0644);
    if (fd < 0)
        return false;
    QFile file;
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while (ok && (read = zip_fread(source.get(), buffer, sizeof buffer)) > 0)
        ok = file.write(buffer, read) == read;
    file.close();
    return ok && read == 0 && file.error() == QFileDevice::NoError;
}

bool extract(zip_t *archive, const Planned &entry, const QDir &destination) {
    const QString path = destination.filePath(entry.name);
    switch (entry.kind) {
    case Kind::folder:
        return QDir().mkpath(path);
    case Kind::file:
        return write_file(archive, entry, path);
    case Kind::link:
        return QDir().mkpath(QFileInfo(path).path()) &&
               ::symlink(entry.link_target.constData(), QFile::encodeName(path).constData()) == 0;
    }
    return false;
}

} // namespace

QString extract_update_archive(const QString &archive_path, const QString &destination) {
    int error = 0;
    const Archive archive(
        zip_open(QFile::encodeName(archive_path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive)
        return "Archive illisible";
    std::vector<Planned> plan;
    if (QString refusal = plan_extraction(archive.get(), plan); !refusal.isEmpty())
        return refusal;
    const QDir folder(destination);
    for (const Kind pass : {Kind::folder, Kind::file, Kind::link})
        for (const Planned &entry : plan)
            if (entry.kind == pass && !extract(archive.get(), entry, folder))
                return QString("Décompression impossible : %1").arg(entry.name);
    return {};
}
