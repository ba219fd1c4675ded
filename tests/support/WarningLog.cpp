/*
 * Collects Qt warning messages in one static list while a WarningLog lives. The constructor
 * empties the list and installs the handler, and the destructor puts the previous handler back.
 * Other message types are dropped. Every log shares that one list.
 */
#include "tests/support/WarningLog.h"

namespace {

QStringList &recorded() {
    static QStringList lines;
    return lines;
}

void record(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg)
        recorded() << text;
}

} // namespace

WarningLog::WarningLog() {
    recorded().clear();
    previous_ = qInstallMessageHandler(&record);
}

WarningLog::~WarningLog() {
    qInstallMessageHandler(previous_);
}

const QStringList &WarningLog::lines() const {
    return recorded();
}

// filter matches substrings case-sensitively, so "time" also counts "timeout".
int WarningLog::count(const QString &text) const {
    return static_cast<int>(recorded().filter(text).size());
}
