/*
 * Ends a session when the tick reports it over or when staff log out. A visitor's tick is stopped
 * first, then the session's closing entry goes to the charge journal and session_closed is
 * emitted; a staff logout then hands the workstation back.
 */
#include "client/sessions/SessionEnd.h"

#include "client/sessions/AccountKind.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionTick.h"

SessionEnd::SessionEnd(const Session &session, SessionTick &session_tick, ChargeKeeper &charges,
                       HandOver &hand_over, QObject *parent)
    : QObject(parent), session_(session), session_tick_(session_tick), charges_(charges),
      hand_over_(hand_over) {
    connect(&session_tick_, &SessionTick::session_over, this, &SessionEnd::end_session);
}

void SessionEnd::end_session() {
    // Only a visitor session runs the tick, so only it has the beat stopped and any unanswered
    // status question dropped.
    if (session_.status_user() == AccountKind::visitor)
        session_tick_.stop_watching();
    // On the disk before anything else, so that a charge survives even the end of the program.
    charges_.keep(session_.closing_entry());
    emit session_closed();
}

void SessionEnd::log_out_staff() {
    end_session();
    // Comes after the close is kept and session_closed emitted.
    hand_over_.come_back();
}
