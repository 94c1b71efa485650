/*
 * Checks the app-wide status object that passes unread counts, logout requests, domain changes and
 * do-not-disturb changes between parts of the program. The streams differ in what a late listener
 * receives: the unread count replays from the start, do-not-disturb replays once it has a value,
 * and the logout and domain events are not replayed. The quick action flags use no stream and are
 * cleared by reading them.
 */
#include "data/global_status/global_status.h"

#include <gtest/gtest.h>

#include <vector>

struct UnreadCase {
    int published;
    int shown;
};

class UnreadCountTest : public ::testing::TestWithParam<UnreadCase> {};

TEST_P(UnreadCountTest, NeverBelowZero)
{
    GlobalStatus status;
    std::vector<int> seen;
    auto sub = status.unreadMessageStream().listen([&](int v) { seen.push_back(v); });
    status.setUnreadMessageCount(GetParam().published);
    // The first entry is the replayed initial 0 and the second is the published value after
    // clamping, so -3 gives {0, 0} and 42 gives {0, 42}.
    EXPECT_EQ(seen, (std::vector<int>{0, GetParam().shown}));
}

INSTANTIATE_TEST_SUITE_P(Counts, UnreadCountTest,
                         ::testing::Values(UnreadCase{-3, 0}, UnreadCase{0, 0}, UnreadCase{1, 1}, UnreadCase{42, 42},
                                           UnreadCase{std::numeric_limits<int>::min(), 0}));

TEST(GlobalStatusTest, EqualConsecutiveCountsArePublishedAgain)
{
    GlobalStatus status;
    int calls = 0;
    auto sub = status.unreadMessageStream().listen([&](int) { ++calls; });
    status.setUnreadMessageCount(2);
    status.setUnreadMessageCount(2);
    // One call comes from the replay on subscribing and two from the equal updates, so duplicates
    // are not filtered out.
    EXPECT_EQ(calls, 3);
}

TEST(GlobalStatusTest, LogoutRequestIsNotReplayedToALateListener)
{
    GlobalStatus status;
    int early = 0;
    auto a = status.requestLogoutRequestStream().listen([&](bool) { ++early; });
    status.invokeLogoutRequest();
    int late = 0;
    auto b = status.requestLogoutRequestStream().listen([&](bool) { ++late; });
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
}

TEST(GlobalStatusTest, DomainChangeIsNotDeliveredLater)
{
    GlobalStatus status;
    // Sent while nobody listens, so this event is lost; only the second notification below is
    // counted.
    status.notifyDomainChanged();
    int calls = 0;
    auto sub = status.domainChangedStream().listen([&](const GlobalStatus::Unit&) { ++calls; });
    EXPECT_EQ(calls, 0);
    status.notifyDomainChanged();
    EXPECT_EQ(calls, 1);
}

TEST(GlobalStatusTest, DoNotDisturbIsReplayedOnlyAfterTheFirstChange)
{
    GlobalStatus status;
    std::vector<bool> before;
    auto a = status.dndChangedStream().listen([&](bool v) { before.push_back(v); });
    EXPECT_TRUE(before.empty());
    status.notifyDndChanged(true);
    std::vector<bool> after;
    auto b = status.dndChangedStream().listen([&](bool v) { after.push_back(v); });
    EXPECT_EQ(before, std::vector<bool>{true});
    EXPECT_EQ(after, std::vector<bool>{true});
}

TEST(GlobalStatusTest, QuickActionFlagsAreClearedByTheirReader)
{
    GlobalStatus status;
    EXPECT_FALSE(status.takeNewMessageQuickAction());
    status.setNewMessageQuickAction(true);
    // Both flags are set before either is read, which shows that taking one leaves the other in
    // place.
    status.setNewFaxQuickAction(true);
    EXPECT_TRUE(status.takeNewMessageQuickAction());
    EXPECT_FALSE(status.takeNewMessageQuickAction());
    EXPECT_TRUE(status.takeNewFaxQuickAction());
    EXPECT_FALSE(status.takeNewFaxQuickAction());
}
