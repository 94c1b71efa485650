#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BehaviorSubjectTest, ReplaysLatestValueToNewListeners)
{
    BehaviorSubject<int> subject(0);
    subject.add(5);
    std::vector<int> seen;
    auto sub = subject.listen([&](int v) { seen.push_back(v); });
    subject.add(6);
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
}

TEST(BehaviorSubjectTest, WithoutSeedNewListenerGetsNothingUntilFirstValue)
{
    BehaviorSubject<bool> subject;
    int calls = 0;
    auto sub = subject.listen([&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);
    subject.add(true);
    EXPECT_EQ(calls, 1);
}

TEST(SubjectTest, ClosedSubjectsDropValuesAndTellListeners)
{
    BehaviorSubject<int> replaying(1);
    PublishSubject<int> events;
    std::vector<int> seen;
    int done = 0;
    auto a = replaying.listen([&](int v) { seen.push_back(v); }, [&] { ++done; });
    auto b = events.listen([&](int v) { seen.push_back(v); }, [&] { ++done; });
    replaying.close();
    events.close();
    replaying.add(2);
    events.add(3);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(replaying.value(), 1) << "the last accepted value stays";
    // A listener arriving after the close is told at once and gets nothing.
    int lateDone = 0;
    auto c = events.listen([&](int v) { seen.push_back(v); }, [&] { ++lateDone; });
    EXPECT_EQ(lateDone, 1);
}

TEST(SubjectTest, CancelledListenerGetsNothingEvenWhenCancelledDuringDelivery)
{
    PublishSubject<int> events;
    std::vector<int> seen;
    Subscription second;
    auto first = events.listen([&](int v) {
        seen.push_back(v);
        second.cancel();
    });
    second = events.listen([&](int v) { seen.push_back(100 + v); });
    events.add(1);
    events.add(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(SubjectTest, SubscriptionOutlivingItsSubjectIsSafe)
{
    Subscription sub;
    {
        PublishSubject<int> events;
        sub = events.listen([](int) {});
    }
    sub.cancel();
    SUCCEED();
}
