#include "platform/CommandInterpreter.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

// Closes its descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// An anonymous file holding input, read from its start; -1 on failure.
int input_file(const QByteArray &input) {
    const int fd = ::memfd_create("kiolan-command-input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < input.size()) {
        const ssize_t n =
            ::write(fd, input.constData() + written, static_cast<size_t>(input.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += n;
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int ShellCommandInterpreter::run(const QString &command, const QByteArray &input) {
    const QByteArray text = command.toLocal8Bit();
    char shell[] = "/bin/sh", option[] = "-c";
    char *const argv[] = {shell, option, const_cast<char *>(text.constData()), nullptr};
    const FileDescriptor stdin_file(input.isEmpty() ? -1 : input_file(input));
    if (!input.isEmpty() && stdin_file.get() < 0)
        return -1;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // dup2 clears the close-on-exec flag of the copy.
    if (stdin_file.get() >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, stdin_file.get(), STDIN_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, shell, &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
