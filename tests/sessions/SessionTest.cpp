#include "client/sessions/Session.h"
#include "client/plans/TimeCredit.h"
#include "client/sessions/PickUpQueries.h"
#include "client/sessions/SessionKeeper.h"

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

// A session as a staff login, a picked-up row and a workshop leave it.
void use(SessionKeeper &keeper) {
    keeper.take_account({77, AccountKind::staff, "Dupont", "Zoé"});
    keeper.begin_staff(77);
    keeper.pick_up({77, 77, 600, TimeCredit{5, true}});
    keeper.join_workshop(77);
    keeper.count_second(true);
    keeper.read_reservation_status(reservation_status_of(7), 0);
}

TEST(SessionStartOverTest, ClearsTheSessionAndKeepsTheLastNamesAndTheUnlimitedCredit) {
    SessionKeeper keeper;
    const Session &s = keeper.session();
    use(keeper);
    ASSERT_EQ(s.elapsed_seconds(), 601u);
    ASSERT_EQ(s.remaining_seconds(), 299u);

    keeper.start_over();

    for (auto v : {s.id_user(), s.id_resa(), s.elapsed_seconds(), s.remaining_seconds(), s.id_atelier()})
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(s.status_user(), AccountKind::none);
    EXPECT_EQ(s.resa_status_check(), ReservationStatus::open);
    EXPECT_EQ(s.duree_resa(), 90u);
    EXPECT_EQ(s.nom_user(), "Dupont");
    EXPECT_EQ(s.prenom_user(), "Zoé");
    EXPECT_TRUE(s.unlimited_credit());
    // The credit is gone with the rest: a count begun now has nothing left.
    keeper.begin_visitor(std::nullopt);
    EXPECT_EQ(s.remaining_seconds(), 0u);
}

TEST(SessionStartOverTest, KeepsALimitedCreditLimited) {
    SessionKeeper keeper;
    keeper.start_over();
    EXPECT_FALSE(keeper.session().unlimited_credit());
    EXPECT_EQ(keeper.session().duree_resa(), Session::visitor_duree_resa);
}

// A row found closed from outside is charged the seconds counted when its
// status was asked for; any other status leaves the count alone.
TEST(SessionStatusTest, ARowClosedFromOutsideIsChargedUntilTheQuestion) {
    SessionKeeper keeper;
    keeper.take_account({5, AccountKind::visitor, "N", "P"});
    keeper.grant_credit(TimeCredit{10, false});
    keeper.begin_visitor(12);
    for (int i = 0; i < 61; ++i)
        keeper.count_second(false);
    keeper.read_reservation_status(ReservationStatus::open, 59);
    EXPECT_EQ(keeper.session().elapsed_seconds(), 61u);
    keeper.read_reservation_status(ReservationStatus::uncharged, 59);
    EXPECT_EQ(keeper.session().resa_status_check(), ReservationStatus::uncharged);
    EXPECT_EQ(keeper.session().close(), (ReservationClose{12, 1, ReservationStatus::charged}));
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
        SessionKeeper keeper;
        keeper.take_account({5, c.kind, "N", "P"});
        keeper.begin_visitor(12);
        for (std::uint32_t i = 0; i < c.counted; ++i)
            keeper.count_second(false);
        EXPECT_EQ(keeper.session().close(), c.expected)
            << static_cast<int>(c.kind) << ", " << c.counted << " s";
    }
}

// A session whose row could not be opened at its start closes by the row's
// key, before and after its row is found: the close reaches every copy an
// INSERT of unknown outcome may have left. A row opened at once closes by id.
TEST(SessionCloseTest, ARowOpenedByItsKeyIsClosedByItsKey) {
    const ReservationKey key{7, 5, QDate(2026, 3, 2), 605};
    SessionKeeper keeper;
    keeper.take_account({5, AccountKind::visitor, "N", "P"});
    keeper.begin_visitor(std::nullopt, key);
    for (int i = 0; i < 61; ++i)
        keeper.count_second(false);
    const JournalEntry by_key = KeyedRow{key, 2, ReservationStatus::charged, false};
    EXPECT_EQ(keeper.session().closing_entry(), by_key);
    keeper.find_row(12);
    EXPECT_EQ(keeper.session().id_resa(), 12u);
    EXPECT_EQ(keeper.session().closing_entry(), by_key);

    SessionKeeper opened_at_once;
    opened_at_once.take_account({5, AccountKind::visitor, "N", "P"});
    opened_at_once.begin_visitor(13, key);
    opened_at_once.find_row(14);
    EXPECT_EQ(opened_at_once.session().closing_entry(),
              JournalEntry(ReservationClose{13, 1, ReservationStatus::charged}));
}

} // namespace
