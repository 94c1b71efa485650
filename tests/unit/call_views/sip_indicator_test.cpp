/*
 * Tests what the connection chip shows as registration, call mode and do-not-disturb change.
 * States come from the scripted manager, the configs and the global status, pass through the bloc
 * and are collected in `seen`; time moves only when a test advances the manual clock. In these
 * tests CONNECTING is the value of a working connection and DISCONNECTING that of a drop. A drop
 * after a working state is held back for five seconds, except when the user unregisters by hand.
 */
#include "call_views_fakes.h"

#include "data/global_status/global_status.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/manual_timer.h"
#include "ui/call/sip_call/sip_connecting_indicator_bloc.h"

#include <gtest/gtest.h>

namespace {

using Status = SipConnectingStatus;

class SipIndicatorTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedCallManager> manager = std::make_shared<ScriptedCallManager>();
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    std::shared_ptr<FakeConfigsRepository> configs = std::make_shared<FakeConfigsRepository>();
    std::shared_ptr<GlobalStatus> global = std::make_shared<GlobalStatus>();
    // Shared by the timers the bloc asks for, so one advance() moves them all without real
    // waiting.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SipConnectingIndicatorBloC> bloc;
    QList<SipConnectingInfoModel> seen;
    // Declared after `seen`, so the subscription ends before the list its listener writes to is
    // destroyed.
    Subscription sub;

    // Set the manager and configs up first, then call this. The listener is attached before setup
    // so that the first published values are collected too.
    void start()
    {
        Extension own;
        own.extension = QStringLiteral("1001");
        calls->own = own;
        bloc = std::make_shared<SipConnectingIndicatorBloC>(calls, configs, manager, global, [this] {
            return std::make_unique<ManualOneShotTimer>(clock);
        });
        sub = bloc->stream().listen([this](const SipConnectingInfoModel& m) { seen << m; });
        bloc->setup();
        bloc->getExtensionInfo();
        bloc->verifySipStatus();
    }
    void TearDown() override
    {
        // The bloc is empty if a test never called start(). One test disposes it in its body, so
        // dispose has to bear a second call.
        if (bloc) bloc->dispose();
    }
    // Needs at least one published value, so it may be used only after start().
    const SipConnectingInfoModel& last() const { return seen.last(); }
    // What the chip shows: the status and the registered flag.
    std::pair<Status, bool> shown() const { return {last().status, last().registered}; }
};

TEST_F(SipIndicatorTest, InCellularModeAlwaysUpWithTheCellularLabel)
{
    configs->disaCall = true;
    // The manager reports a plain drop, which cellular mode has to ignore because such calls do
    // not depend on registration.
    manager->setStatus(false, Status::DISCONNECTING);
    start();
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
    EXPECT_EQ(last().mode, CallMode::CELLULAR);
    EXPECT_EQ(last().label, CustomLocalizationsDelegate::stringsBase->cellular());
    // Twice the grace period passes, so a hidden drop would have surfaced by now.
    clock->advance(10'000);
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
}

TEST_F(SipIndicatorTest, WithoutACallingModeUpAndWithoutLabel)
{
    configs->sipCall = false;
    start();
    EXPECT_EQ(last().mode, CallMode::NONE);
    EXPECT_EQ(last().label, QString());
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
}

TEST_F(SipIndicatorTest, RegisteredShowsUpWithTheOwnExtension)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
    EXPECT_EQ(last().mode, CallMode::VOIP);
    EXPECT_EQ(last().label, QStringLiteral("1001"));
}

TEST_F(SipIndicatorTest, ADropShorterThanFiveSecondsIsNeverShown)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    manager->setStatus(false, Status::DISCONNECTING);
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
    // 100 ms short of the five seconds.
    clock->advance(4'900);
    manager->setStatus(true, Status::CONNECTING);
    clock->advance(10'000);  // the timer was cancelled: nothing fires later
    // Checks the whole history, so even a brief flicker of the drop would fail.
    for (const auto& m : seen) EXPECT_EQ(m.status, Status::CONNECTING);
}

TEST_F(SipIndicatorTest, ALongerDropShowsFiveSecondsAfterItBeganAndLaterDropsAreHiddenAgainOnlyAfterUp)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    manager->setStatus(false, Status::DISCONNECTING);
    clock->advance(4'999);
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
    // 4,999 + 1 = 5,000 ms: the drop appears exactly at the limit, not after it.
    clock->advance(1);
    EXPECT_EQ(shown(), std::make_pair(Status::DISCONNECTING, false));

    // Still down: a new status value does not hide it again.
    manager->setStatus(false, Status::DISCONNECTING);
    EXPECT_EQ(shown(), std::make_pair(Status::DISCONNECTING, false));
    // Up once more, then a new drop is hidden again.
    manager->setStatus(true, Status::CONNECTING);
    // The clock stands still here, so the chip staying up shows that a fresh grace period has
    // begun.
    manager->setStatus(false, Status::DISCONNECTING);
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
}

TEST_F(SipIndicatorTest, AfterTheGraceTheRealRegisteredFlagShows)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    // Registered, but the transport is down.
    manager->setStatus(true, Status::DISCONNECTING);
    clock->advance(5'000);
    // During the grace both values are held at their working state; afterwards the flag is the
    // manager's own, true here, and is not derived from the status.
    EXPECT_EQ(shown(), std::make_pair(Status::DISCONNECTING, true));
}

TEST_F(SipIndicatorTest, NeverUpShowsTheRealStatusUnregisteredAtOnce)
{
    // The grace needs an earlier working state to hold on to, and there is none here.
    manager->setStatus(false, Status::NONE);
    start();
    EXPECT_EQ(shown(), std::make_pair(Status::NONE, false));
}

TEST_F(SipIndicatorTest, UnregisteringByHandShowsTheDropAtOnce)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    // Written directly, without the stream, so the bloc can find the new status only by asking
    // after it has unregistered.
    manager->status = Status::DISCONNECTING;
    bloc->disconnectSip();
    EXPECT_EQ(manager->actions, QStringList({"unregister"}));
    EXPECT_EQ(shown(), std::make_pair(Status::DISCONNECTING, false));
    // Nothing is left pending that could bring the old state back.
    clock->advance(10'000);
    EXPECT_EQ(shown(), std::make_pair(Status::DISCONNECTING, false));
}

TEST_F(SipIndicatorTest, RegisteringByHandResetsTheFlagsAndFollowsTheStatus)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    manager->status = Status::DISCONNECTING;
    bloc->disconnectSip();
    bloc->connectSip();
    EXPECT_EQ(manager->actions, QStringList({"unregister", "register"}));
    manager->setStatus(false, Status::DISCONNECTING);
    // The chip was up before, yet this drop is not held back: connecting by hand forgets the
    // earlier working state, so the status is followed as it comes until it is up again.
    EXPECT_EQ(shown(), std::make_pair(Status::DISCONNECTING, false));
    manager->setStatus(true, Status::CONNECTING);
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
}

TEST_F(SipIndicatorTest, DoNotDisturbIsCarriedWithoutTouchingTheStatus)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    EXPECT_EQ(last().dnd, false);
    global->notifyDndChanged(true);
    EXPECT_EQ(last().dnd, true);
    // Do-not-disturb travels beside the status; it must not make a working connection look down.
    EXPECT_EQ(shown(), std::make_pair(Status::CONNECTING, true));
}

TEST_F(SipIndicatorTest, ACallModeChangeFromTheRepositoryReachesTheChip)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    // Calls the listener the bloc registered with the configs, as the repository would on a
    // change; 2 selects cellular mode.
    configs->callModeListener()(2);
    EXPECT_EQ(last().mode, CallMode::CELLULAR);
}

TEST_F(SipIndicatorTest, NothingIsPublishedAfterDispose)
{
    manager->setStatus(true, Status::CONNECTING);
    start();
    bloc->dispose();
    // Counted after dispose, then all three sources are tried: the status stream, the call mode
    // listener and the timers.
    const auto count = seen.size();
    manager->setStatus(false, Status::DISCONNECTING);
    configs->callModeListener()(1);
    clock->advance(10'000);
    EXPECT_EQ(seen.size(), count);
}

} // namespace
