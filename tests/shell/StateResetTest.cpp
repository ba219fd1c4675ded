/*
 * Tests the reset methods of Session and SetupForm directly, without a window. Each test fills the
 * fields as a finished session or set-up would leave them, calls reset(), and splits the fields
 * into those cleared and those kept. In Session, the ids, counters and statuses go to zero, the
 * staff flag turns off and duree_resa returns to 90. The user's names and the unlimited-credit
 * flag survive. In SetupForm, the choices and statuses clear, while each typed text stays as it
 * was.
 */
#include "client/sessions/Session.h"
#include "client/setup/SetupForm.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionResetTest, ClearsTheSessionAndKeepsTheLastNamesAndTheUnlimitedCredit) {
    Session s;
    // As a staff session with a workshop leaves it.
    s.id_user = s.status_user = s.id_resa = s.elapsed_seconds = s.remaining_seconds = s.resa_status_check =
        s.id_atelier = 77;
    s.staff_session_open = true;
    // The staff duration is set so that reading 90 after reset shows the value was replaced, not
    // kept.
    s.duree_resa = Session::staff_duree_resa;
    s.status_resa_end = s.credit_minutes = -5;
    s.unlimited_credit = true;
    s.nom_user = "Dupont";
    s.prenom_user = "Zoé";

    s.reset();

    for (auto v : {s.id_user, s.status_user, s.id_resa, s.elapsed_seconds, s.remaining_seconds,
                   s.resa_status_check, s.id_atelier})
        EXPECT_EQ(v, 0u);
    for (auto v : {s.status_resa_end, s.credit_minutes})
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(s.staff_session_open);
    EXPECT_EQ(s.duree_resa, 90u);
    EXPECT_EQ(s.nom_user, "Dupont");
    EXPECT_EQ(s.prenom_user, "Zoé");
    EXPECT_TRUE(s.unlimited_credit);
}

TEST(SessionResetTest, KeepsALimitedCreditLimited) {
    Session s;
    // A reset on a fresh Session leaves a false unlimited_credit false and puts duree_resa at the
    // visitor value.
    s.reset();
    EXPECT_FALSE(s.unlimited_credit);
    EXPECT_EQ(s.duree_resa, Session::visitor_duree_resa);
}

TEST(SetupFormResetTest, ClearsTheChoicesAndStatusesAndKeepsTheTextsTyped) {
    SetupForm f;
    f.setup_usage = f.setup_usage_read = f.setup_query_status = 2;
    f.setup_db_unreachable = true;
    f.setup_mac = "00-1A-2B-3C-4D-5E";
    f.setup_db_password = "secret";
    f.setup_nom_computer = "poste-07";
    f.db_name = "kiolan";
    f.db_host = "serveur";
    f.db_user = "animateur";
    f.db_password_stored = "stored";

    f.reset();

    for (auto v : {f.setup_usage, f.setup_usage_read, f.setup_query_status})
        EXPECT_EQ(v, 0u);
    EXPECT_FALSE(f.setup_db_unreachable);
    EXPECT_EQ(f.setup_mac, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(f.setup_db_password, "secret");
    EXPECT_EQ(f.setup_nom_computer, "poste-07");
    EXPECT_EQ(f.db_name, "kiolan");
    EXPECT_EQ(f.db_host, "serveur");
    EXPECT_EQ(f.db_user, "animateur");
    EXPECT_EQ(f.db_password_stored, "stored");
}

} // namespace
