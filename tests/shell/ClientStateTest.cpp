/*
 * startup_reset clears the session, setup and flag fields, and sets the reservation length back to
 * 90. It leaves the user's names, the espace name, the unlimited credit, the offered plans and the
 * update fields as they were. FixedText keeps at most one character less than its capacity.
 */
#include "client/shell/ClientState.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientStateTest, StartupResetClearsTheSessionAndKeepsTextsCreditAndUpdateFields) {
    FakePlatform fake;
    ClientState s(fake.platform());
    // Every field gets a non-zero value first, so the checks below tell a cleared field from one
    // that was kept.
    s.close_allowed = s.staff_only_login = s.setup_required = 1;
    s.id_computer = s.configurer_kiolan_computer = s.usage_computer = s.id_user = s.status_user = 3;
    s.staff_session_open = s.login_result = 1;
    s.id_resa = 44;
    s.duree_resa = 999;
    s.status_resa_end = s.setup_usage = s.setup_db_unreachable = s.setup_usage_read = s.setup_query_status =
        2;
    s.message_present = s.config_menu_logiciel = s.page_inscription_logiciel = s.page_renseignement_logiciel =
        1;
    s.bloquage_touche_logiciel = s.affichage_temps_logiciel = s.deconnexion_auto_logiciel = 1;
    s.elapsed_seconds = s.remaining_seconds = 60;
    s.credit_minutes = 5;
    s.resa_status_check = 1;
    s.counter_hours = s.counter_minutes = s.counter_rest = s.counter_seconds = 9;
    s.id_atelier = 8;
    s.nom_user = "Dupont";
    s.prenom_user = "Zoé";
    s.nom_espace = "Médiathèque";
    s.unlimited_credit = 1;
    s.plans_offered = 1;
    s.update_ticks = 12;
    s.update_available = 1;
    s.update_check_done = 1;

    s.startup_reset();

    // Two lists because a braced list in a range-for needs one element type: these fields are
    // compared with 0 and the next list with 0u.
    for (auto v : {s.close_allowed, s.staff_only_login, s.setup_required, s.staff_session_open,
                   s.login_result, s.status_resa_end, s.credit_minutes, s.counter_hours, s.counter_minutes,
                   s.counter_rest, s.counter_seconds})
        EXPECT_EQ(v, 0);
    for (auto v : {s.id_computer,
                   s.configurer_kiolan_computer,
                   s.usage_computer,
                   s.id_user,
                   s.status_user,
                   s.id_resa,
                   s.setup_usage,
                   s.setup_db_unreachable,
                   s.setup_usage_read,
                   s.setup_query_status,
                   s.message_present,
                   s.config_menu_logiciel,
                   s.page_inscription_logiciel,
                   s.page_renseignement_logiciel,
                   s.bloquage_touche_logiciel,
                   s.affichage_temps_logiciel,
                   s.deconnexion_auto_logiciel,
                   s.elapsed_seconds,
                   s.remaining_seconds,
                   s.resa_status_check,
                   s.id_atelier})
        EXPECT_EQ(v, 0u);
    // Reset sets this to 90 rather than 0.
    EXPECT_EQ(s.duree_resa, 90u);
    EXPECT_EQ(s.nom_user.str(), "Dupont");
    EXPECT_EQ(s.prenom_user.str(), "Zoé");
    EXPECT_EQ(s.nom_espace.str(), "Médiathèque");
    EXPECT_EQ(s.unlimited_credit, 1u);
    EXPECT_EQ(s.plans_offered, 1);
    EXPECT_EQ(s.update_ticks, 12);
    EXPECT_EQ(s.update_available, 1u);
    EXPECT_EQ(s.update_check_done, 1);
}

TEST(ClientStateTest, TextFieldsKeepAtMostCapacityLessOneCharacters) {
    FixedText<16> ip;
    ip = "192.168.100.200.extra";
    EXPECT_EQ(ip.str(), "192.168.100.200");
    FixedText<22> counter = QString("00:05:00");
    EXPECT_EQ(counter.str(), "00:05:00");
}

} // namespace
