#include "client/sessions/Session.h"
#include "client/plans/TimeCredit.h"
#include "client/sessions/PickUpQueries.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ChargedMinutes, EveryMinuteBegunPlusOneButWholeHoursAsTheyAre) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 1},     {59, 1},    {60, 2},    {119, 2},
                                                             {120, 3},   {3599, 60}, {3600, 60}, {3659, 60},
                                                             {3660, 62}, {7200, 120}};
    for (const auto &[seconds, minutes] : cases)
        EXPECT_EQ(charged_minutes(seconds), minutes) << seconds << " s";
}

// A session as a staff login over the visitors' login, a picked-up row and a
// workshop leave it.
Session used_session() {
    Session s;
    s.take_account({77, AccountKind::staff, "Dupont", "Zoé"});
    s.begin_staff(77, true);
    s.pick_up({77, 77, 600, TimeCredit{-5, true}});
    s.join_workshop(77);
    s.count_second();
    s.note_reservation_status(ReservationStatus::charged);
    return s;
}

TEST(SessionResetTest, ClearsTheSessionAndKeepsTheLastNamesAndTheUnlimitedCredit) {
    Session s = used_session();
    ASSERT_TRUE(s.staff_session_open());
    ASSERT_EQ(s.elapsed_seconds(), 601u);

    s.reset();

    for (auto v : {s.id_user(), s.id_resa(), s.elapsed_seconds(), s.remaining_seconds(), s.id_atelier()})
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(s.status_user(), AccountKind::none);
    EXPECT_EQ(s.resa_status_check(), ReservationStatus::open);
    EXPECT_EQ(s.credit_minutes(), 0);
    EXPECT_FALSE(s.staff_session_open());
    EXPECT_EQ(s.duree_resa(), 90u);
    EXPECT_EQ(s.nom_user(), "Dupont");
    EXPECT_EQ(s.prenom_user(), "Zoé");
    EXPECT_TRUE(s.unlimited_credit());
}

TEST(SessionResetTest, KeepsALimitedCreditLimited) {
    Session s;
    s.reset();
    EXPECT_FALSE(s.unlimited_credit());
    EXPECT_EQ(s.duree_resa(), Session::visitor_duree_resa);
}

// The values a session's row is closed with, for each kind of account.
TEST(SessionCloseTest, ChargesVisitorsTheMinutesBegunAndStaffNothing) {
    struct Case {
        AccountKind kind;
        std::uint32_t counted;
        ReservationClose expected;
    };
    const Case cases[] = {
        {AccountKind::visitor, 59, {12, 1, ReservationStatus::charged}},
        {AccountKind::visitor, 61, {12, 2, ReservationStatus::charged}},
        {AccountKind::visitor, 3600, {12, 60, ReservationStatus::charged}},
        {AccountKind::staff, 600, {12, 0, ReservationStatus::uncharged}},
        {AccountKind::senior_staff, 600, {12, 0, ReservationStatus::uncharged}},
        // An account of a kind the client does not know keeps the seconds counted.
        {account_kind_of(9), 45, {12, 45, ReservationStatus::open}},
    };
    for (const Case &c : cases) {
        Session s;
        s.take_account({5, c.kind, "N", "P"});
        s.attach_reservation(12);
        for (std::uint32_t i = 0; i < c.counted; ++i)
            s.count_second();
        EXPECT_EQ(s.close(), c.expected) << static_cast<int>(c.kind) << ", " << c.counted << " s";
    }
}

} // namespace
