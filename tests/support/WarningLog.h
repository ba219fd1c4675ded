#pragma once

#include <QStringList>
#include <QtGlobal>

// The warnings the client logs while it lives, for tests that check what was
// said and how often. One at a time.
class WarningLog {
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    const QStringList &lines() const;
    // How many warnings hold text.
    int count(const QString &text) const;

private:
    QtMessageHandler previous_;
};
