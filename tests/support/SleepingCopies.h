#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

// Copies of a harmless program (sleep) under another program's name, started
// in a folder; whatever is still running at the end is ended.
class SleepingCopies {
public:
    explicit SleepingCopies(const QString &folder) : folder_(folder) {}
    ~SleepingCopies();
    SleepingCopies(const SleepingCopies &) = delete;
    SleepingCopies &operator=(const SleepingCopies &) = delete;

    // Starts folder/name (copied from sleep when missing), sleeping for a minute.
    QProcess &start(const QString &name);

private:
    QString folder_;
    std::vector<std::unique_ptr<QProcess>> running_;
};
