/*
 * Checks that an action runs only once its delay has passed, that a newer call replaces the
 * waiting one and that cancelling drops it. Most tests drive the delay with a manual clock, so
 * time moves only when they advance it; the last one waits on the real event loop.
 */
#include "utils/action_delay.h"

#include "support/manual_timer.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace {

class ActionDelayTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built from the clock, which must therefore stay declared above it.
    ActionDelay delay{500, std::make_unique<ManualOneShotTimer>(clock)};
    std::vector<int> ran;
};

TEST_F(ActionDelayTest, NeverRunsSynchronously)
{
    delay.run([this] { ran.push_back(1); });
    EXPECT_TRUE(ran.empty());
    clock->advance(499);
    EXPECT_TRUE(ran.empty());
    clock->advance(1);
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(ActionDelayTest, OnlyTheLastOfTwoCallsRunsFullDelayAfterIt)
{
    delay.run([this] { ran.push_back(1); });
    clock->advance(300);
    // Due at 300 + 500 = 800 ms; at 799 nothing has run, not even the first action, once due at
    // 500.
    delay.run([this] { ran.push_back(2); });
    clock->advance(499);
    EXPECT_TRUE(ran.empty());
    clock->advance(1);
    EXPECT_EQ(ran, std::vector<int>{2});
    clock->advance(2000);
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(ActionDelayTest, CancelDropsThePendingAction)
{
    delay.run([this] { ran.push_back(1); });
    delay.cancel();
    clock->advance(1000);
    EXPECT_TRUE(ran.empty());
}

TEST(ActionDelayEventLoopTest, RunsOnTheEventLoopAfterTheDelay)
{
    ActionDelay delay(20);
    int runs = 0;
    delay.run([&] { ++runs; });
    delay.run([&] { runs += 10; });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(waitUntil([&] { return runs != 0; }));
    spinFor(40);
    EXPECT_EQ(runs, 10);
}

} // namespace
