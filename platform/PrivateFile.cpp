/*
 * Writes files whole or not at all, with owner-only permissions. The content goes into a mkostemp
 * temporary beside the target, which is chmodded, fully written, synced and closed, then renamed
 * over the target, after which the folder is synced. FileRemover unlinks the temporary on every
 * early return until the rename succeeds, and FileDescriptor closes any descriptor still open.
 */
#include "platform/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t owner_only = 0600;

// Removes the file at path when it goes out of scope, unless kept.
class FileRemover {
public:
    explicit FileRemover(std::string path) : path_(std::move(path)) {}
    FileRemover(const FileRemover &) = delete;
    FileRemover &operator=(const FileRemover &) = delete;
    ~FileRemover() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    // Clearing the path disarms the destructor; this is called only after rename has moved the
    // file to its target name.
    void keep() { path_.clear(); }

private:
    std::string path_;
};

} // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileDescriptor::close() {
    // fd_ becomes -1 before close runs, so the destructor never closes the same number again, even
    // when close fails.
    return ::close(std::exchange(fd_, -1)) == 0;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        // An interrupted write is retried. A write that makes no progress counts as a failure, so
        // the loop cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool sync_folder(const QString &path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fsync(fd.get()) == 0;
}

bool replace_private_file(const QString &path, QByteArrayView content) {
    const QByteArray target = QFile::encodeName(path);
    // mkostemp replaces the six X's in place, so name then holds the temporary's real path, which
    // both the remover and rename use.
    std::string name = target.toStdString() + ".XXXXXX";
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd)
        return false;
    FileRemover remover(name);
    // Exactly owner-only, whatever the umask took from mkostemp's mode.
    if (::fchmod(fd.get(), owner_only) != 0 ||
        !write_all(fd.get(), std::string_view(content.data(), static_cast<std::size_t>(content.size()))) ||
        ::fsync(fd.get()) != 0 || !fd.close())
        return false;
    if (::rename(name.c_str(), target.constData()) != 0)
        return false;
    remover.keep();
    // Once rename has succeeded, a failed folder sync returns false even though the new content is
    // already in place.
    return sync_folder(path);
}

} // namespace platform
