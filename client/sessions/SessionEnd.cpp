#include "client/sessions/SessionEnd.h"

#include "client/sessions/ChargeJournal.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/LoginCheck.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionTick.h"
#include "client/shell/StartUp.h"

std::uint32_t charged_minutes(std::uint32_t elapsed_seconds) {
    const std::uint32_t minutes = elapsed_seconds / 60;
    if (minutes == 0)
        return 1;
    return minutes % 60 == 0 ? minutes : minutes + 1;
}

SessionEnd::SessionEnd(Session &session, SessionTick &session_tick, StartUp &start_up, HandOver &hand_over,
                       QObject *parent)
    : QObject(parent), session_(session), session_tick_(session_tick), start_up_(start_up),
      hand_over_(hand_over) {
    connect(&session_tick_, &SessionTick::session_over, this, &SessionEnd::end_session);
}

void SessionEnd::end_session() {
    Session &s = session_;
    // Any other account leaves the row's duration as the seconds counted.
    std::uint32_t duree_resa = s.elapsed_seconds;
    if (s.status_user == account_kind::visitor) {
        session_tick_.stop_watching();
        duree_resa = charged_minutes(s.elapsed_seconds);
        s.status_resa_end = 1;
    } else if (account_kind::is_staff(s.status_user)) {
        duree_resa = 0;
        s.status_resa_end = 2;
    }
    start_up_.close_reservation_then_start_up({s.id_resa, duree_resa, s.status_resa_end});
}

void SessionEnd::log_out_staff() {
    end_session();
    hand_over_.come_back();
}
