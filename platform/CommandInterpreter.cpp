#include "platform/CommandInterpreter.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace platform {

int ShellCommandInterpreter::run(const QString &command) {
    const QByteArray text = command.toLocal8Bit();
    char shell[] = "/bin/sh", option[] = "-c";
    char *const argv[] = {shell, option, const_cast<char *>(text.constData()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
