#pragma once

#include <QString>

namespace platform {

// The system's command interpreter, run synchronously.
class CommandInterpreter {
public:
    virtual ~CommandInterpreter() = default;
    // Runs command and waits for the interpreter to end. Its exit status, or -1
    // when it could not be started or did not exit normally.
    virtual int run(const QString &command) = 0;
};

// /bin/sh -c command. A command that must outlive the wait (a desktop shell
// started again) puts itself in the background with "&".
class ShellCommandInterpreter : public CommandInterpreter {
public:
    int run(const QString &command) override;
};

} // namespace platform
