/*
 * reset puts the usage choices back to not_set and the look-up status back to found, and leaves
 * every text the user typed or the settings held as it was.
 */
#include "client/setup/SetupForm.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupFormResetTest, ClearsTheChoicesAndStatusesAndKeepsTheTextsTyped) {
    SetupForm f;
    // Each field is first given a value that differs from what reset leaves, so the checks below
    // see the change or its absence.
    f.setup_usage = f.setup_usage_read = Usage::staff;
    f.setup_query_status = LastLookUp::not_found;
    f.setup_mac = "00-1A-2B-3C-4D-5E";
    f.setup_db_password = "secret";
    f.setup_nom_computer = "poste-07";
    f.db_name = "kiolan";
    f.db_host = "serveur";
    f.db_user = "animateur";
    f.db_password_stored = "stored";

    f.reset();

    EXPECT_EQ(f.setup_usage, Usage::not_set);
    EXPECT_EQ(f.setup_usage_read, Usage::not_set);
    EXPECT_EQ(f.setup_query_status, LastLookUp::found);
    EXPECT_EQ(f.setup_mac, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(f.setup_db_password, "secret");
    EXPECT_EQ(f.setup_nom_computer, "poste-07");
    EXPECT_EQ(f.db_name, "kiolan");
    EXPECT_EQ(f.db_host, "serveur");
    EXPECT_EQ(f.db_user, "animateur");
    EXPECT_EQ(f.db_password_stored, "stored");
}

} // namespace
