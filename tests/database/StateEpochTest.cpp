// The state token: which of two pieces of work gets the workstation, and
// which answers still apply.
#include "client/database/StateEpoch.h"

#include <gtest/gtest.h>

namespace {

using Claimant = StateEpoch::Claimant;

TEST(StateEpochTest, OfTwoPiecesAskedAtOneStateOnlyTheFirstToRunClaims) {
    StateEpoch epoch;
    const StateEpoch::Token asked = epoch.token();
    const auto poll = epoch.claim(asked, Claimant::pick_up);
    ASSERT_TRUE(poll);
    EXPECT_FALSE(epoch.claim(asked, Claimant::login));
    EXPECT_TRUE(epoch.is_current(*poll));
    EXPECT_FALSE(epoch.is_current(asked));
}

// Work asked once a claim is held, its answer not yet applied, gets nothing:
// the work that found the workstation first keeps it.
TEST(StateEpochTest, WorkAskedWhileAClaimIsHeldCannotClaim) {
    StateEpoch epoch;
    const auto poll = epoch.claim(epoch.token(), Claimant::pick_up);
    ASSERT_TRUE(poll && epoch.is_claimed());
    const StateEpoch::Token login_asked = epoch.token();
    EXPECT_FALSE(epoch.claim(login_asked, Claimant::login));

    epoch.settle(*poll);
    EXPECT_FALSE(epoch.is_claimed());
    EXPECT_FALSE(epoch.is_current(login_asked));
    EXPECT_TRUE(epoch.claim(epoch.token(), Claimant::login));
}

// Work that failed before it could say whether it claimed releases only a
// claim of its own.
TEST(StateEpochTest, ReleaseTouchesOnlyTheClaimantsOwnClaim) {
    StateEpoch epoch;
    const StateEpoch::Token asked = epoch.token();
    const auto poll = epoch.claim(asked, Claimant::pick_up);
    ASSERT_TRUE(poll);
    epoch.release(asked, Claimant::login);
    EXPECT_TRUE(epoch.is_current(*poll));
    epoch.release(asked, Claimant::pick_up);
    EXPECT_FALSE(epoch.is_claimed());
    // A token of a claimed state releases nothing.
    const auto login = epoch.claim(epoch.token(), Claimant::login);
    ASSERT_TRUE(login);
    epoch.release(*login, Claimant::pick_up);
    EXPECT_TRUE(epoch.is_current(*login));
}

TEST(StateEpochTest, ANewStateDropsEveryAnswerAndAnyClaim) {
    StateEpoch epoch;
    const StateEpoch::Token asked = epoch.token();
    const auto claimed = epoch.claim(asked, Claimant::login);
    ASSERT_TRUE(claimed);
    const StateEpoch::Token next = epoch.advance();
    EXPECT_TRUE(epoch.is_current(next));
    EXPECT_FALSE(epoch.is_current(*claimed));
    EXPECT_FALSE(epoch.is_claimed());
    // Settling a claim dropped meanwhile changes nothing.
    epoch.settle(*claimed);
    EXPECT_TRUE(epoch.is_current(next));
}

} // namespace
