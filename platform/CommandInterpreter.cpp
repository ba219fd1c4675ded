#include "platform/CommandInterpreter.h"

#include "platform/PrivateFile.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// An anonymous file holding input, read from its start; none on failure.
FileDescriptor input_file(const QByteArray &input) {
    FileDescriptor fd(::memfd_create("kiolan-command-input", MFD_CLOEXEC));
    if (!fd || !write_all(fd.get(), std::string_view(input.constData(), static_cast<size_t>(input.size()))) ||
        ::lseek(fd.get(), 0, SEEK_SET) != 0)
        return FileDescriptor();
    return fd;
}

// Whether the child pid has ended, without reaping it: until it is reaped its
// number, which is also its group's, cannot be given to another process.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Waits until the child pid has ended (true) or until has come (false). The
// process's descriptor wakes the wait as it ends; without one (a kernel older
// than 5.3) the wait looks every few milliseconds.
bool wait_until(pid_t pid, const FileDescriptor &process, steady_clock::time_point until) {
    while (!has_ended(pid)) {
        const auto left = std::chrono::ceil<milliseconds>(until - steady_clock::now());
        if (left <= milliseconds(0))
            return false;
        if (process) {
            pollfd ready{process.get(), POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(std::min<milliseconds::rep>(left.count(), INT_MAX)));
        } else {
            std::this_thread::sleep_for(std::min(left, milliseconds(10)));
        }
    }
    return true;
}

// A descriptor of the child pid that becomes readable as it ends; none where
// the kernel has no pidfd_open (older than 5.3). Called directly: Debian 12's
// C library declares the wrapper without C linkage.
FileDescriptor process_descriptor(pid_t pid) {
    return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

int exit_status(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : CommandInterpreter::not_run;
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

// The interpreter in a group of its own (its number), the input on its
// standard input, the environment given.
pid_t spawn_shell(const QString &command, const FileDescriptor &stdin_file, const QStringList &environment) {
    const QByteArray text = command.toLocal8Bit();
    char shell[] = "/bin/sh", option[] = "-c";
    char *const argv[] = {shell, option, const_cast<char *>(text.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // dup2 clears the close-on-exec flag of the copy.
    if (stdin_file)
        ::posix_spawn_file_actions_adddup2(&actions, stdin_file.get(), STDIN_FILENO);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<QByteArray> entries = command_environment(environment);
    std::vector<char *> envp;
    for (QByteArray &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, shell, &actions, &attributes, argv, envp.data()) != 0)
        pid = -1;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

QString status_text(int status) {
    switch (status) {
    case CommandInterpreter::timed_out:
        return "passed its deadline and was ended";
    case CommandInterpreter::not_run:
        return "could not be run or was ended by a signal";
    default:
        return QString("ended with status %1").arg(status);
    }
}

int ShellCommandInterpreter::run(const QString &command, const QByteArray &input,
                                 const QStringList &environment) {
    reap_left_over();
    const FileDescriptor stdin_file = input.isEmpty() ? FileDescriptor() : input_file(input);
    if (!input.isEmpty() && !stdin_file)
        return not_run;
    const steady_clock::time_point started = steady_clock::now();
    const pid_t pid = spawn_shell(command, stdin_file, environment);
    if (pid < 0)
        return not_run;
    const FileDescriptor process = process_descriptor(pid);
    int status = 0;
    if (wait_until(pid, process, started + deadline_)) {
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR)
                return not_run;
        return exit_status(status);
    }
    const bool reaped = end_group(pid, process, status);
    qWarning().noquote() << "The command" << command << "had not ended after"
                         << std::chrono::duration_cast<milliseconds>(steady_clock::now() - started).count()
                         << "ms: its processes were ended"
                         << (reaped ? QString()
                                    : QString("(its interpreter, %1, cannot be reaped yet)").arg(pid));
    return timed_out;
}

bool ShellCommandInterpreter::end_group(pid_t pid, const FileDescriptor &process, int &status) {
    // The interpreter is not reaped yet, so its number still names its group.
    ::kill(-pid, SIGTERM);
    wait_until(pid, process, steady_clock::now() + grace_);
    // Whatever of the group is left: one that ignores SIGTERM, a child still running.
    ::kill(-pid, SIGKILL);
    if (!wait_until(pid, process, steady_clock::now() + grace_)) {
        unreaped_.push_back(pid);
        return false;
    }
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

void ShellCommandInterpreter::reap_left_over() {
    std::erase_if(unreaped_, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

} // namespace platform
