/*
 * Keeps each started copy in a unique_ptr, so a returned QProcess reference stays valid as
 * running_ grows.
 */
#include "tests/support/SleepingCopies.h"

#include <QFile>

SleepingCopies::~SleepingCopies() {
    // Every copy is killed first and only then waited for, so the waits overlap.
    for (auto &process : running_)
        process->kill();
    for (auto &process : running_)
        process->waitForFinished();
}

QProcess &SleepingCopies::start(const QString &name) {
    const QString program = folder_ + "/" + name;
    if (!QFile::exists(program))
        QFile::copy("/bin/sleep", program);
    auto &process = running_.emplace_back(std::make_unique<QProcess>());
    process->start(program, {"60"});
    process->waitForStarted();
    return *process;
}
