/*
 * Mounts a size-limited tmpfs only when running as root, and detaches it lazily in the destructor.
 * fill_up writes into it until even a single byte fails.
 */
#include "tests/support/SmallTmpfs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallTmpfs::SmallTmpfs(const QString &path, int kilobytes) : path_(QFileInfo(path).absoluteFilePath()) {
    QDir().mkpath(path_);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    // The geteuid check skips the mount for other users and leaves mounted_ false.
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
    if (!mounted_)
        return;
    // With MNT_DETACH the mount leaves the tree at once but lives on while it is busy. A working
    // folder inside it would stay on the detached tmpfs.
    if (QDir::currentPath().startsWith(path_))
        QDir::setCurrent(QFileInfo(path_).absolutePath());
    ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

void SmallTmpfs::fill_up() const {
    const int fd = ::open(QFile::encodeName(file("filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A short or failed write ends one size. Sizes halve from 512 down to 1, ten in all, and
    // O_APPEND keeps every write at the end of the file.
    const QByteArray block(512, 'x');
    // Down to single bytes, so that not even the smallest write finds room.
    for (qsizetype size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.constData(), static_cast<size_t>(size)) == size) {
        }
    ::close(fd);
}
