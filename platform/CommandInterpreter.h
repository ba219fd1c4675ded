#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The system's command interpreter, run synchronously.
class CommandInterpreter {
public:
    virtual ~CommandInterpreter() = default;
    // Runs command with input as its standard input (none when empty) and
    // environment ("NAME=value" entries) added to the client's own, and waits
    // for the interpreter to end. Its exit status, or -1 when it could not be
    // started or did not exit normally.
    virtual int run(const QString &command, const QByteArray &input, const QStringList &environment) = 0;
    int run(const QString &command, const QByteArray &input) { return run(command, input, {}); }
    int run(const QString &command) { return run(command, QByteArray(), {}); }
};

// /bin/sh -c command. A command that must outlive the wait (a desktop shell
// started again) puts itself in the background with "&". The input reaches it
// through an anonymous file in memory, never through its arguments or its
// environment, which other processes may read.
class ShellCommandInterpreter : public CommandInterpreter {
public:
    using CommandInterpreter::run;
    int run(const QString &command, const QByteArray &input, const QStringList &environment) override;
};

} // namespace platform
