#pragma once

#include <QStringList>

// What an end of the visitor's session on the workstation left behind: each
// failed step with its reason, one English sentence for the log. The
// workstation is clean, and a visitor login may be put up, only with none.
struct CleanupOutcome {
    QStringList failures;

    bool clean() const { return failures.isEmpty(); }
};
