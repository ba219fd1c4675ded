/*
 * Puts the listed integers back to 0 for a new start-up, duree_resa to 90, and the espace settings
 * to a default LogicielSettings.
 */
#include "client/shell/ClientState.h"

void ClientState::startup_reset() {
    close_allowed = 0;
    staff_only_login = 0;
    setup_required = 0;
    id_computer = 0;
    configurer_kiolan_computer = 0;
    usage_computer = 0;
    id_user = 0;
    status_user = 0;
    staff_session_open = 0;
    login_result = 0;
    id_resa = 0;
    // The only value that starts non-zero here, unlike its 0 at construction.
    duree_resa = 90;
    status_resa_end = 0;
    setup_usage = 0;
    setup_db_unreachable = 0;
    setup_usage_read = 0;
    setup_query_status = 0;
    message_present = 0;
    static_cast<LogicielSettings &>(*this) = LogicielSettings();
    elapsed_seconds = 0;
    remaining_seconds = 0;
    credit_minutes = 0;
    resa_status_check = 0;
    counter_hours = 0;
    counter_minutes = 0;
    counter_rest = 0;
    counter_seconds = 0;
    id_atelier = 0;
}
