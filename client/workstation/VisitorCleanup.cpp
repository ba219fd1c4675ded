#include "client/workstation/VisitorCleanup.h"

#include "client/database/StateEpoch.h"
#include "client/frame/ModeKeeper.h"
#include "client/workstation/DesktopLock.h"

#include <QDebug>

#include <algorithm>

VisitorCleanup::VisitorCleanup(Parts parts, bool clean, QObject *parent)
    : Duty("visitor_cleanup_retry", first_retry_ms, parent), parts_(parts), clean_(clean) {}

void VisitorCleanup::clean_up() {
    clean_ = false;
    next_retry_ms_ = first_retry_ms;
    // The web application keeps seeing the workstation alive, whatever the end takes.
    parts_.modes.enter(Mode::waiting);
    // Also the watch over a try whose answer a later state drops: the next beat tries again.
    set_interval(next_retry_ms_);
    start();
    // Even with a try running: its answer belongs to the state before.
    try_once();
}

std::optional<CleanHandOver> VisitorCleanup::hand_over(const PendingCharges &charges) {
    if (!clean_) {
        clean_up();
        return std::nullopt;
    }
    // A close the journal may hold, unread or unwritten, could let the pick-up
    // give the next person the last one's row: no login over it.
    if (!charges.journal_read || !charges.none_pending) {
        clean_ = false;
        hold_unavailable({{charges.journal_read ? QString("The charge journal still holds closes to write")
                                                : QString("The charge journal could not be read")}});
        return std::nullopt;
    }
    // One clean-up, one login: whoever uses the workstation next leaves it to be cleaned again.
    clean_ = false;
    return CleanHandOver();
}

void VisitorCleanup::tick() {
    if (tries_running_ == 0)
        try_once();
}

void VisitorCleanup::try_once() {
    ++tries_running_;
    const StateEpoch::Token asked_at = parts_.epoch.token();
    parts_.desktop_lock.end_visitor_session(this, [this, asked_at](const CleanupOutcome &outcome) {
        --tries_running_;
        if (parts_.epoch.is_current(asked_at))
            settle(outcome);
    });
}

void VisitorCleanup::settle(const CleanupOutcome &outcome) {
    if (!outcome.clean()) {
        hold_unavailable(outcome);
        return;
    }
    stop();
    if (!logged_failures_.isEmpty())
        qInfo().noquote() << "The visitor's session is cleared at last: the workstation is available again";
    logged_failures_.clear();
    clean_ = true;
    emit workstation_clean();
}

void VisitorCleanup::hold_unavailable(const CleanupOutcome &outcome) {
    if (outcome.failures != logged_failures_)
        for (const QString &failure : outcome.failures)
            qWarning().noquote() << failure << "- the workstation stays unavailable and tries again";
    logged_failures_ = outcome.failures;
    parts_.modes.enter(Mode::unavailable);
    set_interval(next_retry_ms_);
    start();
    next_retry_ms_ = std::min(2 * next_retry_ms_, longest_retry_ms);
}
