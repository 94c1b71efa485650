#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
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

// A listener that publishes on the subject it listens to (a correction, a
// follow-up state): every listener still sees the values in the order they
// were added, and ends on the subject's latest value.
TEST(SubjectTest, ValueAddedDuringDeliveryReachesEveryListenerInOrder)
{
    BehaviorSubject<int> replaying;
    PublishSubject<int> events;
    std::vector<int> seenReplaying;
    std::vector<int> seenEvents;
    auto a = replaying.listen([&](int v) {
        if (v < 0) replaying.add(0);
    });
    auto b = replaying.listen([&](int v) { seenReplaying.push_back(v); });
    auto c = events.listen([&](int v) {
        if (v == 1) events.add(2);
    });
    auto d = events.listen([&](int v) { seenEvents.push_back(v); });
    replaying.add(-5);
    events.add(1);
    EXPECT_EQ(seenReplaying, (std::vector<int>{-5, 0}));
    EXPECT_EQ(replaying.value(), 0);
    EXPECT_EQ(seenEvents, (std::vector<int>{1, 2}));
}

// A listener that subscribes while a value is being delivered gets only what
// is added after it subscribed (and, on a replaying subject, the latest value
// once, at once).
TEST(SubjectTest, ListenerJoiningDuringDeliveryGetsEachLaterValueOnce)
{
    BehaviorSubject<int> replaying(0);
    std::vector<int> seenLate;
    Subscription late;
    auto a = replaying.listen([&](int v) {
        if (v == 1) {
            replaying.add(2);
            late = replaying.listen([&](int w) { seenLate.push_back(w); });
            replaying.add(3);
        }
    });
    replaying.add(1);
    EXPECT_EQ(seenLate, (std::vector<int>{2, 3}));
}

// The listener drops the last owner of the subject (a screen closing itself on
// a value and with it its controller): the delivery in progress ends safely
// and the other listeners present still get the value.
TEST(SubjectTest, SubjectDestroyedByItsOwnListenerFinishesTheDelivery)
{
    auto events = std::make_unique<PublishSubject<int>>();
    std::vector<int> seen;
    Subscription first = events->listen([&](int) {
        events.reset();
        // Reuse freed memory at once, as the rest of a real program would:
        // a delivery still reading the subject's state would see zeros.
        std::vector<std::vector<char>> scribble;
        for (std::size_t size = 8; size <= 4096; size += 8) scribble.emplace_back(size, '\0');
    });
    std::vector<Subscription> others;
    for (int i = 0; i < 8; ++i) others.push_back(events->listen([&seen, i](int v) { seen.push_back(v * 10 + i); }));
    events->add(1);
    EXPECT_EQ(events, nullptr);
    EXPECT_EQ(seen, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
}

// A listener that throws leaves the subject usable: the next value is
// delivered normally.
TEST(SubjectTest, ListenerThatThrowsDoesNotBlockLaterValues)
{
    PublishSubject<int> events;
    std::vector<int> seen;
    auto a = events.listen([&](int v) {
        if (v == 1) throw std::runtime_error("listener failed");
        seen.push_back(v);
    });
    EXPECT_THROW(events.add(1), std::runtime_error);
    events.add(2);
    EXPECT_EQ(seen, std::vector<int>{2});
}
