/*
 * Checks the controller between the call view and the call manager: calls and duration texts flow
 * out to its own streams, and controls flow back to the manager. The manager is shared and
 * outlives the controllers, so several tests look at what happens once a controller has been
 * replaced or disposed.
 */
#include "call_views_fakes.h"

#include "ui/call/sip_call/sip_bloc.h"

#include <gtest/gtest.h>

namespace {

TEST(SipBlocTest, OnlyTheLatestControllerReceivesDurationTexts)
{
    auto manager = std::make_shared<ScriptedCallManager>();
    SipBloC first(manager);
    SipBloC second(manager);
    manager->tick(QStringLiteral("00:07"));
    // The manager keeps one duration callback, and building the second controller took it over
    // from the first.
    EXPECT_FALSE(first.timerStream().hasValue());
    ASSERT_TRUE(second.timerStream().hasValue());
    EXPECT_EQ(second.timerStream().value(), QStringLiteral("00:07"));
    first.dispose();
    second.dispose();
}

TEST(SipBlocTest, ADisposedControllerDropsLateDurationTexts)
{
    auto manager = std::make_shared<ScriptedCallManager>();
    {
        // The inner scope destroys the controller as well, so the later tick meets a callback
        // whose owner is gone and must do nothing.
        SipBloC bloc(manager);
        bloc.dispose();
    }
    manager->tick(QStringLiteral("00:01"));  // the manager still holds the callback
    SUCCEED();
}

TEST(SipBlocTest, RepublishesTheManagersCallsLatestFirst)
{
    auto manager = std::make_shared<ScriptedCallManager>();
    manager->publish(CallState::INCOMING);
    SipBloC bloc(manager);
    QList<CallState> states;
    // The listener gets the call published before the controller existed, then each later one.
    Subscription sub = bloc.callStream().listen([&](const SipCallModelRef& m) { states << m->state; });
    manager->publish(CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(states, QList<CallState>({CallState::INCOMING, CallState::OUTGOING_PROGRESS_IN}));
    bloc.dispose();
    manager->publish(CallState::NONE);
    // After dispose the manager's new call is no longer passed on, so the count stays at two.
    EXPECT_EQ(states.size(), 2);
}

TEST(SipBlocTest, PickUpShowsTheCallInProgressBeforeAnsweringIt)
{
    auto manager = std::make_shared<ScriptedCallManager>();
    SipBloC bloc(manager);
    bloc.pickUpCall();
    // The order matters: the view has to show the call in progress before the answer goes out.
    EXPECT_EQ(manager->actions, QStringList({"connectingWaiting", "pickUp"}));
    bloc.dispose();
}

TEST(SipBlocTest, ControlsGoToTheManager)
{
    auto manager = std::make_shared<ScriptedCallManager>();
    SipBloC bloc(manager);
    bloc.handUpCall();
    bloc.hardHandUpCall();
    bloc.holdAction();
    bloc.muteAction();
    bloc.sendTone(QStringLiteral("#"));
    bloc.transfer(QStringLiteral("1002"));
    EXPECT_EQ(manager->actions,
              QStringList({"hangUp", "hangUp:hard", "hold", "mute", "tone:#", "transfer:1002"}));
    bloc.dispose();
}

} // namespace
