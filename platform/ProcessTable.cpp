#include "platform/ProcessTable.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <limits.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

QString base_name(const QByteArray &path) {
    return QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1));
}

// The target of /proc/PID/exe; empty for kernel threads, zombies and
// processes of other users.
QByteArray executable_path(const QString &proc_dir) {
    char target[PATH_MAX];
    const QByteArray link = QFile::encodeName(proc_dir + "/exe");
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0)
        return {};
    QByteArray path(target, static_cast<qsizetype>(length));
    // An executable replaced since the process started still names the process.
    static const QByteArray deleted = " (deleted)";
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

QByteArray first_argument(const QString &proc_dir) {
    QFile cmdline(proc_dir + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = cmdline.read(PATH_MAX);
    const qsizetype end = content.indexOf('\0');
    return end < 0 ? content : content.left(end);
}

} // namespace

std::vector<ProcessInfo> LinuxProcessTable::processes() const {
    std::vector<ProcessInfo> found;
    const QDir proc("/proc");
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        const QString dir = proc.filePath(entry);
        const QByteArray exe = executable_path(dir);
        const QByteArray path = exe.isEmpty() ? first_argument(dir) : exe;
        if (!path.isEmpty())
            found.push_back({pid, base_name(path), QFile::decodeName(exe)});
    }
    return found;
}

bool LinuxProcessTable::terminate(qint64 pid) {
    // kill() reads 0 and negative ids as whole process groups, and a shell
    // name that matched the client itself must not end it.
    if (pid <= 0 || pid == static_cast<qint64>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace platform
