#pragma once

#include "client/frame/CleanHandOver.h"
#include "client/frame/Duty.h"
#include "client/workstation/CleanupOutcome.h"
#include "client/workstation/PendingCharges.h"

#include <QStringList>

#include <optional>

class DesktopLock;
class ModeKeeper;
class StateEpoch;

// Nothing of one visitor's may meet the next: the gate to every login. After
// every use of the workstation (a visitor's session, a staff session, a
// workshop), and before the first login of a client that may have been
// started again in the middle of one, the visitor's display is ended, their
// programs stopped and their home put back (DesktopLock::end_visitor_session).
// Each success opens one login: hand_over() makes the CleanHandOver a login is
// put up for, and the next login needs a new clean-up. Until the end has
// succeeded the workstation is not clean: no login is put up, the waiting
// screen says that the workstation is momentarily unavailable, the heartbeat
// goes on, and the whole end is tried again after 1, 2, 4... seconds (30 at
// most), each new reason in the log once. Once clean, the start-up sequence
// follows (workstation_clean).
class VisitorCleanup : public Duty {
    Q_OBJECT

public:
    struct Parts {
        DesktopLock &desktop_lock;
        ModeKeeper &modes;
        const StateEpoch &epoch;
    };

    static constexpr int first_retry_ms = 1000;
    static constexpr int longest_retry_ms = 30000;

    // clean: whether the workstation starts clean, as one with no visitor
    // account does: nothing of a visitor's can have outlived the client there.
    VisitorCleanup(Parts parts, bool clean, QObject *parent = nullptr);

    // Whether a clean-up has succeeded since the workstation was last handed over.
    bool clean() const { return clean_; }
    // The workstation is not clean until the visitor's end has succeeded,
    // tried now; the waiting screen shows and the retries' timer runs
    // meanwhile. Only the answer of a try asked for in the current state applies.
    void clean_up();
    // The hand-over of a clean workstation to a login, which spends it, given
    // what the start-up found in the charge journal; or none, and then the
    // clean-up is under way: the waiting screen while it runs, "unavailable"
    // while it fails or the journal cannot be read or still holds a close, and
    // workstation_clean when a new start-up may ask again.
    std::optional<CleanHandOver> hand_over(const PendingCharges &charges);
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
