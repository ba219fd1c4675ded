#include "platform/CommandInterpreter.h"

#include "platform/PrivateFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

// An anonymous file holding input, read from its start; none on failure.
FileDescriptor input_file(const QByteArray &input) {
    FileDescriptor fd(::memfd_create("kiolan-command-input", MFD_CLOEXEC));
    if (!fd || !write_all(fd.get(), std::string_view(input.constData(), static_cast<size_t>(input.size()))) ||
        ::lseek(fd.get(), 0, SEEK_SET) != 0)
        return FileDescriptor();
    return fd;
}

// The client's environment with the given entries in place of those of the same names.
std::vector<QByteArray> command_environment(const QStringList &added) {
    std::vector<QByteArray> entries;
    for (const QString &entry : added)
        entries.push_back(entry.toLocal8Bit());
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray own(*entry);
        const QByteArray name = own.left(own.indexOf('=') + 1);
        if (std::none_of(entries.begin(), entries.end(),
                         [&name](const QByteArray &taken) { return taken.startsWith(name); }))
            entries.push_back(own);
    }
    return entries;
}

} // namespace

int ShellCommandInterpreter::run(const QString &command, const QByteArray &input,
                                 const QStringList &environment) {
    const QByteArray text = command.toLocal8Bit();
    char shell[] = "/bin/sh", option[] = "-c";
    char *const argv[] = {shell, option, const_cast<char *>(text.constData()), nullptr};
    const FileDescriptor stdin_file = input.isEmpty() ? FileDescriptor() : input_file(input);
    if (!input.isEmpty() && !stdin_file)
        return -1;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // dup2 clears the close-on-exec flag of the copy.
    if (stdin_file.get() >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, stdin_file.get(), STDIN_FILENO);
    pid_t pid = 0;
    std::vector<QByteArray> entries = command_environment(environment);
    std::vector<char *> envp;
    for (QByteArray &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid, shell, &actions, nullptr, argv, envp.data());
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
