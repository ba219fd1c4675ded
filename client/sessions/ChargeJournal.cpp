#include "client/sessions/ChargeJournal.h"

#include "platform/PrivateFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::FileDescriptor;
using platform::sync_folder;
using platform::write_all;

constexpr mode_t owner_only = 0600;

enum class Opened { yes, missing, failed };

// Opens the journal and takes its lock. The journal may have been replaced or
// removed while we waited for the lock; the file named by the path is then
// opened again, so that nobody reads or appends to a file that is no longer
// the journal.
Opened open_locked(const QByteArray &path, int flags, int lock, FileDescriptor &fd) {
    for (;;) {
        FileDescriptor opened(::open(path.constData(), flags | O_CLOEXEC | O_NOFOLLOW, owner_only));
        if (!opened)
            return errno == ENOENT ? Opened::missing : Opened::failed;
        int locked;
        do {
            locked = ::flock(opened.get(), lock);
        } while (locked != 0 && errno == EINTR);
        struct stat held, named;
        if (locked != 0 || ::fstat(opened.get(), &held) != 0)
            return Opened::failed;
        if (::stat(path.constData(), &named) == 0) {
            if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                fd = std::move(opened);
                return Opened::yes;
            }
        } else if (errno != ENOENT) {
            return Opened::failed;
        }
    }
}

std::optional<std::string> read_all(int fd) {
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string format_line(const ReservationClose &entry) {
    return std::to_string(entry.id_resa) + ' ' + std::to_string(entry.duree_resa) + ' ' +
           std::to_string(static_cast<std::int32_t>(entry.status_resa)) + '\n';
}

// Decimal digits only (a sign for signed values), nothing around them.
template <typename Number> bool parse_number(std::string_view text, Number &value) {
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

std::optional<ReservationClose> parse_line(std::string_view line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == line.npos ? line.npos : line.find(' ', first + 1);
    if (second == line.npos)
        return std::nullopt;
    ReservationClose entry;
    std::int32_t status_resa = 0;
    if (!parse_number(line.substr(0, first), entry.id_resa) ||
        !parse_number(line.substr(first + 1, second - first - 1), entry.duree_resa) ||
        !parse_number(line.substr(second + 1), status_resa))
        return std::nullopt;
    entry.status_resa = reservation_status_of(status_resa);
    return entry;
}

// Only lines ended by their LF count: a last line without one was cut short
// while it was written and may hold a wrong number.
std::vector<ReservationClose> parse_journal(std::string_view content) {
    std::vector<ReservationClose> entries;
    for (std::size_t end; (end = content.find('\n')) != content.npos; content.remove_prefix(end + 1)) {
        if (const auto entry = parse_line(content.substr(0, end)))
            entries.push_back(*entry);
    }
    return entries;
}

bool ends_with_newline(int fd, off_t size) {
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

} // namespace

ChargeJournal::ChargeJournal(QString path) : path_(std::move(path)) {}

bool ChargeJournal::append(const ReservationClose &entry) {
    FileDescriptor fd;
    if (open_locked(QFile::encodeName(path_), O_RDWR | O_APPEND | O_CREAT, LOCK_EX, fd) != Opened::yes)
        return false;
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        return false;
    // A journal that others could read is closed to them before it is written.
    if ((status.st_mode & 07777) != owner_only && ::fchmod(fd.get(), owner_only) != 0)
        return false;
    std::string line = format_line(entry);
    // After a line cut short, this entry starts a line of its own.
    if (status.st_size > 0 && !ends_with_newline(fd.get(), status.st_size))
        line.insert(line.begin(), '\n');
    if (!write_all(fd.get(), line) || ::fsync(fd.get()) != 0)
        return false;
    return status.st_size > 0 || sync_folder(path_);
}

std::vector<ReservationClose> ChargeJournal::entries() const {
    return read().value_or(std::vector<ReservationClose>());
}

std::optional<std::vector<ReservationClose>> ChargeJournal::read() const {
    FileDescriptor fd;
    switch (open_locked(QFile::encodeName(path_), O_RDONLY, LOCK_SH, fd)) {
    case Opened::missing:
        return std::vector<ReservationClose>();
    case Opened::failed:
        return std::nullopt;
    case Opened::yes:
        break;
    }
    const std::optional<std::string> content = read_all(fd.get());
    if (!content)
        return std::nullopt;
    return parse_journal(*content);
}

bool ChargeJournal::remove_first(std::size_t count) {
    if (count == 0)
        return true;
    const QByteArray path = QFile::encodeName(path_);
    // The lock is held until the journal is replaced, so that no entry is
    // appended to the old file in between.
    FileDescriptor fd;
    switch (open_locked(path, O_RDONLY, LOCK_EX, fd)) {
    case Opened::missing:
        return true;
    case Opened::failed:
        return false;
    case Opened::yes:
        break;
    }
    const std::optional<std::string> content = read_all(fd.get());
    if (!content)
        return false;
    std::vector<ReservationClose> kept = parse_journal(*content);
    if (count >= kept.size())
        return ::unlink(path.constData()) == 0 && sync_folder(path_);
    std::string text;
    for (auto entry = kept.begin() + static_cast<std::ptrdiff_t>(count); entry != kept.end(); ++entry)
        text += format_line(*entry);
    return platform::replace_private_file(path_, text);
}
