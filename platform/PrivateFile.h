#pragma once

#include <QByteArrayView>
#include <QString>

#include <string_view>
#include <utility>

namespace platform {

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now, reporting what close() reports.
    bool close();

private:
    int fd_;
};

// Writes the whole text, going on after interrupted and partial writes.
bool write_all(int fd, std::string_view text);

// A created, renamed or removed entry is on the disk once its folder is synced.
bool sync_folder(const QString &path);

// Replaces the file at path whole or not at all: the content goes into a new
// file beside it, readable and writable by its owner only, which is synced and
// renamed over the old one. On any failure (a full disk, an I/O error, a folder
// that cannot be written) the new file is removed and the old one stays as it was.
bool replace_private_file(const QString &path, QByteArrayView content);

} // namespace platform
