#pragma once

#include "client/frame/Duty.h"
#include "client/workstation/CleanupOutcome.h"

#include <QStringList>

class DesktopLock;
class Heartbeat;
class KioskWindow;
class StateEpoch;
class WaitingScreen;

// Nothing of one visitor's may meet the next. After every session, and before
// the first visitor login of a client that may have been started again in the
// middle of one, the visitor's display is ended, their programs stopped and
// their home put back (DesktopLock::end_visitor_session). Until all of that
// has succeeded the workstation is not clean: no visitor login is put up, the
// waiting screen says that the workstation is momentarily unavailable, the
// heartbeat goes on, and the whole end is tried again after 1, 2, 4... seconds
// (30 at most), each new reason in the log once. Once clean, the start-up
// sequence follows (workstation_clean).
class VisitorCleanup : public Duty {
    Q_OBJECT

public:
    struct Parts {
        DesktopLock &desktop_lock;
        KioskWindow &window;
        WaitingScreen &waiting_screen;
        Heartbeat &heartbeat;
        const StateEpoch &epoch;
    };

    static constexpr int first_retry_ms = 1000;
    static constexpr int longest_retry_ms = 30000;

    // clean: whether the workstation starts clean, as one with no visitor
    // account does: nothing of a visitor's can have outlived the client there.
    VisitorCleanup(Parts parts, bool clean, QObject *parent = nullptr);

    bool clean() const { return clean_; }
    // The workstation is not clean until the visitor's end has succeeded,
    // tried now; the retries' timer runs meanwhile. Only the answer of a try
    // asked for in the current state applies.
    void clean_up();
    // One more try, unless one is running.
    void tick() override;

signals:
    // Everything of the visitor's has been cleared: the login may come back.
    void workstation_clean();

private:
    void try_once();
    // Applies the answer of a try that is still current.
    void settle(const CleanupOutcome &outcome);
    void hold_unavailable(const CleanupOutcome &outcome);

    Parts parts_;
    bool clean_;
    int tries_running_ = 0;
    int next_retry_ms_ = first_retry_ms;
    // The reasons last logged, said again only when they change.
    QStringList logged_failures_;
};
