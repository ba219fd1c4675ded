#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

#include <sys/types.h>

namespace platform {

class FileDescriptor;

// The system's command interpreter, run synchronously.
class CommandInterpreter {
public:
    // Statuses that are not an exit status.
    static constexpr int not_run = -1;   // could not be started, or ended by a signal
    static constexpr int timed_out = -2; // passed its deadline and was ended

    virtual ~CommandInterpreter() = default;
    // Runs command with input as its standard input (none when empty) and
    // environment ("NAME=value" entries) added to the client's own, and waits
    // for the interpreter to end. Its exit status, or one of the two above.
    virtual int run(const QString &command, const QByteArray &input, const QStringList &environment) = 0;
    int run(const QString &command, const QByteArray &input) { return run(command, input, {}); }
    int run(const QString &command) { return run(command, QByteArray(), {}); }
};

// What a status of run() means, for a log: "ended with status 3", "passed its
// deadline and was ended", "could not be run or was ended by a signal".
QString status_text(int status);

// /bin/sh -c command, in a process group of its own. A command that must
// outlive the wait (a desktop shell started again) puts itself in the
// background with "&". The input reaches it through an anonymous file in
// memory, never through its arguments or its environment, which other
// processes may read.
//
// No command is waited for beyond its deadline: a helper stuck on a lock, a
// name look-up or a process that cannot be ended would otherwise hold the
// command worker for good. Past it, the whole group is asked to end (SIGTERM,
// which sudo passes on to the command it runs as root), then, after a short
// grace, killed (SIGKILL), and the interpreter reaped; the reason is logged.
// A root child of sudo that ignores SIGTERM is beyond the client's reach: the
// helpers it runs must end on SIGTERM. Used by one thread at a time (the
// command worker).
class ShellCommandInterpreter : public CommandInterpreter {
public:
    static constexpr std::chrono::seconds default_deadline{30};
    static constexpr std::chrono::milliseconds default_grace{2000};

    explicit ShellCommandInterpreter(std::chrono::milliseconds deadline = default_deadline,
                                     std::chrono::milliseconds grace = default_grace)
        : deadline_(deadline), grace_(grace) {}

    // Set before any command runs.
    void set_deadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

    using CommandInterpreter::run;
    int run(const QString &command, const QByteArray &input, const QStringList &environment) override;

private:
    // Ends the group of an interpreter past its deadline; true once it is reaped.
    bool end_group(pid_t pid, const FileDescriptor &process, int &status);
    // Interpreters that could not be reaped yet (stuck in the kernel): tried again at each run.
    void reap_left_over();

    std::chrono::milliseconds deadline_;
    std::chrono::milliseconds grace_;
    std::vector<pid_t> unreaped_;
};

} // namespace platform
