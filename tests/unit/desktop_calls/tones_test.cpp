/*
 * Checks the ringtone loop, the repeated call waiting beep and the call waiting actions without
 * real sound or time. The players come from a factory that writes to a shared log, which the tests
 * also use to delay or fail a play request. The beep runs on timers tied to a manual clock, so it
 * advances only when a test moves that clock. Start and stop may come repeatedly or in any order,
 * and the log shows what reached the player.
 */
#include "sip/desktop/desktop_call_waiting.h"
#include "sip/desktop/desktop_ringtone.h"
#include "support/fakes/fake_sound_player.h"
#include "support/manual_timer.h"

#include <gtest/gtest.h>

namespace {

// The log is shared with the players the factory makes, so a test can read what happened inside
// them.
class RingtoneTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSoundPlayer::Log> log = std::make_shared<FakeSoundPlayer::Log>();
    DesktopRingtone ringtone{FakeSoundPlayer::factory(log)};
};

TEST_F(RingtoneTest, StartTwiceThenStopOncePlaysOneLoopThenSilence)
{
    ringtone.start();
    ringtone.start();
    // The second start finds the tone ringing and sends no further request, so the list has one
    // entry.
    EXPECT_EQ(log->plays, QStringList{QStringLiteral("sounds/ringtone_desktop.wav (loop)")});
    EXPECT_TRUE(log->playing);
    ringtone.stop();
    EXPECT_FALSE(log->playing);
    EXPECT_FALSE(ringtone.isRinging());
    ringtone.stop();
    // The repeated stop is not passed on to the player.
    EXPECT_EQ(log->stops, 1);
}

TEST_F(RingtoneTest, StopBeforeAnyStartCreatesNoPlayer)
{
    ringtone.stop();
    EXPECT_FALSE(ringtone.hasPlayer());
    // The player is created by the first start, not by the constructor or by a stop.
    EXPECT_EQ(log->players, 0);
}

TEST_F(RingtoneTest, StopWhileTheSoundIsStartingLeavesNoSound)
{
    // Keeps the play request pending until release, so the stop falls between request and
    // completion.
    log->hold = true;
    ringtone.start();
    ringtone.stop();
    log->release();  // the play request completes after the stop
    EXPECT_FALSE(log->playing);
    EXPECT_FALSE(ringtone.isRinging());
}

TEST_F(RingtoneTest, AFailedStartLeavesItSilentAndReadyForTheNext)
{
    log->fail = true;
    ringtone.start();
    // A failed start must not count as ringing, or the next start would be ignored as a
    // repetition.
    EXPECT_FALSE(ringtone.isRinging());
    log->fail = false;
    ringtone.start();
    EXPECT_TRUE(ringtone.isRinging());
    // The log also lists the attempt that failed.
    EXPECT_EQ(log->plays.size(), 2);
    EXPECT_EQ(log->players, 1) << "the player is reused";
}

class CallWaitingToneTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeSoundPlayer::Log> log = std::make_shared<FakeSoundPlayer::Log>();
    // The timers fire once, so each beep has to arm the next one.
    DesktopCallWaiting waiting{[this] { return std::make_unique<ManualOneShotTimer>(clock); },
                               FakeSoundPlayer::factory(log)};
};

TEST_F(CallWaitingToneTest, BeepsNowAndEveryThreeSecondsUntilStopped)
{
    waiting.startBeep();
    EXPECT_EQ(log->plays, QStringList{QStringLiteral("sounds/call_waiting.wav")});
    // One millisecond short of the interval; the next step reaches 3000 exactly.
    clock->advance(2999);
    EXPECT_EQ(log->plays.size(), 1);
    clock->advance(1);
    EXPECT_EQ(log->plays.size(), 2);
    // Passes the marks at 6000 and 9000 in a single step, which adds two beeps and gives four.
    clock->advance(6000);
    EXPECT_EQ(log->plays.size(), 4);
    waiting.stopBeep();
    clock->advance(9000);
    EXPECT_EQ(log->plays.size(), 4);
}

TEST_F(CallWaitingToneTest, StartingAgainRestartsTheRhythmFromNow)
{
    waiting.startBeep();
    clock->advance(2000);
    waiting.startBeep();  // one alert now, then every 3 s from now
    EXPECT_EQ(log->plays.size(), 2);
    // This is 3000 after the first start, but the old timer must be gone. The new rhythm is due at
    // 2000 + 3000 = 5000, which the next step reaches.
    clock->advance(1000);  // where the first rhythm would have beeped
    EXPECT_EQ(log->plays.size(), 2);
    clock->advance(2000);
    EXPECT_EQ(log->plays.size(), 3);
}

TEST_F(CallWaitingToneTest, AFailingToneKeepsTheRhythm)
{
    log->fail = true;
    waiting.startBeep();
    clock->advance(3000);
    // Both attempts failed and were logged, so the next beep is armed whether or not the sound
    // played.
    EXPECT_EQ(log->plays.size(), 2);
    EXPECT_TRUE(waiting.isBeeping());
}

TEST(CallWaitingActionsTest, ActionsRunOnlyWhenSetAndValuesAreReplaced)
{
    // Both factories are empty, which is enough because the actions and the waiting value use
    // neither timer nor player.
    DesktopCallWaiting waiting({}, {});
    waiting.acceptWaiting();  // nothing set: nothing happens
    QStringList ran;
    waiting.setOnAcceptWaiting([&] { ran << QStringLiteral("accept"); });
    waiting.setOnRejectWaiting([&] { ran << QStringLiteral("reject"); });
    waiting.setOnSwap([&] { ran << QStringLiteral("swap"); });
    waiting.setOnHangUpHeld([&] { ran << QStringLiteral("hangUpHeld"); });
    waiting.acceptWaiting();
    waiting.rejectWaiting();
    waiting.swap();
    waiting.hangUpHeld();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("accept"), QStringLiteral("reject"), QStringLiteral("swap"),
                                QStringLiteral("hangUpHeld")}));

    QList<std::optional<DesktopOtherCall>> seen;
    Subscription sub = waiting.waiting().listen([&](const std::optional<DesktopOtherCall>& c) { seen << c; });
    waiting.setWaiting(DesktopOtherCall{QStringLiteral("100"), QStringLiteral("Ann")});
    waiting.setWaiting(std::nullopt);
    // Listening replays the current empty value first, so the two changes are at positions 1 and
    // 2.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(1), (DesktopOtherCall{QStringLiteral("100"), QStringLiteral("Ann")}));
    EXPECT_FALSE(seen.at(2));
    sub.cancel();
}

} // namespace
