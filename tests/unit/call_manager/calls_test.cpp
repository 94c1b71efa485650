#include "call_manager_fixture.h"

#include <QCoreApplication>

namespace {

class CallsTest : public CallManagerTest {
protected:
    // A registered manager that has placed a call to `number`.
    FakeSipStackCall* dial(const QString& number = QStringLiteral("1002"))
    {
        calls->notifyInitCall(number);
        return lastOutgoing();
    }
    SipCallModelRef model() const { return manager->currentCall(); }
};

// ---- placing a call ---------------------------------------------------------------------

TEST_F(CallsTest, TheNumberIsDialledWithItsDigitsAndNamedAfterItsBusinessContact)
{
    contacts->business.insert(QStringLiteral("+1 (305) 555-0142"),
                              BaseContact(businessContact(QStringLiteral("ada"), QStringLiteral("lovelace"),
                                                          QStringLiteral("305.555.0142"))));
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial(QStringLiteral("+1 (305) 555-0142"));
    ASSERT_TRUE(call);
    EXPECT_EQ(agent->callTargets, QStringList{QStringLiteral("13055550142")});
    EXPECT_EQ(contacts->asked, QStringList{QStringLiteral("+1 (305) 555-0142")}) << "looked up as asked";
    EXPECT_EQ(model()->state, CallState::INIT_CALL);
    EXPECT_EQ(model()->phoneNumber, QStringLiteral("13055550142"));
    ASSERT_TRUE(model()->contact);
    EXPECT_EQ(model()->contact->displayName(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(viewStates, QList<CallViewState>{CallViewState::GO_TO});
    EXPECT_FALSE(manager->isPendingOutgoing());
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("stopAudioTest")));
}

TEST_F(CallsTest, AnExtensionWithoutABusinessContactIsNamedAfterTheExtension)
{
    calls->extensions = {Extension{QStringLiteral("e1"), QStringLiteral("1002"), std::nullopt, QStringLiteral("Sam")},
                         Extension{QStringLiteral("e2"), QStringLiteral("1003"), std::nullopt, QStringLiteral("Reception")}};
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    dial(QStringLiteral("1002"));
    ASSERT_TRUE(model()->contact);
    EXPECT_EQ(model()->contact->displayName(), QStringLiteral("1002 - Sam"));
    ASSERT_TRUE(model()->contact->contact());
    EXPECT_EQ(model()->contact->contact()->contactUuid, QStringLiteral("undefined"));
}

TEST_F(CallsTest, ANumberWithoutAnyContactIsShownAsTheNumber)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    dial(QStringLiteral("(305) 555-0199"));
    ASSERT_TRUE(model()->contact);
    EXPECT_EQ(model()->contact->displayName(), QStringLiteral("(305) 555-0199"));
}

// ---- the call's life as the views see it --------------------------------------------------

TEST_F(CallsTest, TheViewIsToldOncePerChange)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    QList<CallViewState> returnStates;
    manager->setReturnCallAction([&](CallViewState s) { returnStates << s; });
    FakeSipStackCall* call = dial();
    EXPECT_EQ(viewStates, QList<CallViewState>{CallViewState::GO_TO});

    answered(call);  // accepted and confirmed: two connected reports
    EXPECT_EQ(viewStates, (QList<CallViewState>{CallViewState::GO_TO, CallViewState::IN_PROGRESS_IN}));
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);

    call->localHold = true;
    agent->raise(call, SipCallEvent::Type::Hold, SipCallEvent::Originator::Local);
    EXPECT_TRUE(model()->hold);
    manager->muteAction({});
    EXPECT_EQ(viewStates.size(), 2) << "hold and mute leave the view state where it was";

    manager->callInProgressOut({});
    manager->returnToCall({});
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote);
    const QList<CallViewState> expected = {CallViewState::GO_TO, CallViewState::IN_PROGRESS_IN,
                                           CallViewState::IN_PROGRESS_OUT, CallViewState::IN_PROGRESS_IN,
                                           CallViewState::NONE};
    EXPECT_EQ(viewStates, expected);
    EXPECT_EQ(returnStates, expected);
    EXPECT_EQ(model()->state, CallState::NONE);
}

TEST_F(CallsTest, SixtyFiveTicksShowOneMinuteAndFiveSeconds)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    QStringList in, out;
    manager->setTimerChangedIn([&](const QString& t) { in << t; });
    manager->setTimerChangedOut([&](const QString& t) { out << t; });
    answered(dial());
    const int publishedBefore = published;
    advance(65 * SipCallManagerImpl::kDurationTickMs);
    ASSERT_EQ(in.size(), 65);
    EXPECT_EQ(in.first(), QStringLiteral("00:01"));
    EXPECT_EQ(in.last(), QStringLiteral("01:05"));
    EXPECT_EQ(out, in);
    EXPECT_EQ(model()->duration, 65);
    EXPECT_EQ(published, publishedBefore) << "ticks do not publish the model";
}

TEST_F(CallsTest, TheDurationStopsWithTheCall)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    QStringList in;
    manager->setTimerChangedIn([&](const QString& t) { in << t; });
    FakeSipStackCall* call = dial();
    answered(call);
    advance(3 * SipCallManagerImpl::kDurationTickMs);
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote);
    advance(10 * SipCallManagerImpl::kDurationTickMs);
    EXPECT_EQ(in.size(), 3);
    EXPECT_EQ(model()->duration, 0);
}

TEST_F(CallsTest, ACallThatEndsDuringItsContactLookupLeavesNothingRunning)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial(QStringLiteral("3055550142"));
    contacts->hold = true;
    answered(call);  // the connected handling waits for the lookup
    ASSERT_FALSE(contacts->held.isEmpty());
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote);
    contacts->releaseHeld();
    advance(5 * SipCallManagerImpl::kDurationTickMs);
    EXPECT_EQ(model()->state, CallState::NONE);
    EXPECT_EQ(model()->duration, 0);
    EXPECT_EQ(viewStates.last(), CallViewState::NONE);
}

TEST_F(CallsTest, AManagerGoneDuringAContactLookupIsNotTouchedByItsAnswer)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    contacts->hold = true;
    calls->notifyInitCall(QStringLiteral("3055550142"));
    ASSERT_FALSE(contacts->held.isEmpty());
    callSub.cancel();
    manager.reset();
    const int before = calls->getExtensionsCalls;
    contacts->releaseHeld();
    EXPECT_EQ(calls->getExtensionsCalls, before) << "the lookup stops with its manager";
    EXPECT_TRUE(agent->callTargets.isEmpty());
}

TEST_F(CallsTest, ConnectedAndEndedDriveTheDesktopServices)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    desktop->calls.clear();
    answered(call);
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("cancelNotification")));
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("dismissCard:expand")));
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("stopRingtone")));
    desktop->calls.clear();
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote);
    EXPECT_EQ(desktop->calls, (QStringList{QStringLiteral("clearCallWaiting"), QStringLiteral("cancelNotification"),
                                           QStringLiteral("dismissCard"), QStringLiteral("stopRingtone")}));
}

// ---- calls that cannot start ------------------------------------------------------------------

TEST_F(CallsTest, ACallRequestedWhileUnregisteredIsRefusedAndNotDialledLater)
{
    make();
    calls->notifyInitCall(QStringLiteral("1002"));
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callRefusedNotRegistered()});
    EXPECT_TRUE(viewStates.isEmpty()) << "no call view opens";
    EXPECT_EQ(model()->state, CallState::NONE);
    EXPECT_EQ(starts(), 1) << "the refusal asks for a registration";

    stackRegistered();
    advance(60000);
    stackRegistered();
    EXPECT_TRUE(agent->callTargets.isEmpty());
}

TEST_F(CallsTest, ACallTheStackRefusesIsRefusedWithAMessageAndNotDialledLater)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    agent->connected = false;  // the transport went down; the event has not arrived yet
    dial();
    EXPECT_EQ(agent->callTargets, QStringList{QStringLiteral("1002")});
    EXPECT_TRUE(agent->outgoing.isEmpty());
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callRefusedNotRegistered()});
    EXPECT_EQ(viewStates, (QList<CallViewState>{CallViewState::GO_TO, CallViewState::NONE}));
    EXPECT_EQ(model()->state, CallState::NONE);
    EXPECT_FALSE(manager->isPendingOutgoing());

    agent->connected = true;
    agent->setRegistration(SipUserAgent::RegistrationState::Registered);
    EXPECT_EQ(agent->callTargets.size(), 1) << "the refused call is not dialled by the next registration";
}

TEST_F(CallsTest, HangUpWhileTheCallIsBeingPlacedEndsItAsSoonAsItExists)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    std::function<void()> devicesApplied;
    helper->setAudioDevicesStep([&](std::function<void()> done) { devicesApplied = std::move(done); });
    calls->notifyInitCall(QStringLiteral("1002"));
    ASSERT_TRUE(devicesApplied);
    ASSERT_TRUE(manager->isPendingOutgoing());

    manager->handUpCall(false, {});
    EXPECT_FALSE(manager->isPendingOutgoing());
    EXPECT_EQ(model()->state, CallState::NONE);
    EXPECT_EQ(viewStates, (QList<CallViewState>{CallViewState::GO_TO, CallViewState::NONE}));

    devicesApplied();  // the stack places the call after all
    FakeSipStackCall* call = lastOutgoing();
    ASSERT_TRUE(call);
    agent->raise(call, SipCallEvent::Type::New, SipCallEvent::Originator::Local);
    EXPECT_TRUE(call->hangUps.isEmpty()) << "ended once the stack's report of it has been handled";
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(call->hangUps, QList<int>{603});
    EXPECT_EQ(viewStates.last(), CallViewState::NONE);
}

TEST_F(CallsTest, ACallPlacedAfterHangUpThatIsAnsweredFirstIsEndedAtOnce)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    std::function<void()> devicesApplied;
    helper->setAudioDevicesStep([&](std::function<void()> done) { devicesApplied = std::move(done); });
    calls->notifyInitCall(QStringLiteral("1002"));
    manager->handUpCall(false, {});
    devicesApplied();
    FakeSipStackCall* call = lastOutgoing();
    ASSERT_TRUE(call);
    answered(call);  // before the queued hang-up ran
    EXPECT_EQ(call->hangUps, QList<int>{603});
    EXPECT_EQ(viewStates, (QList<CallViewState>{CallViewState::GO_TO, CallViewState::NONE}));
}

TEST_F(CallsTest, ASecondNumberDuringACallLeavesTheCallAlone)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial(QStringLiteral("1002"));
    answered(call);
    calls->notifyInitCall(QStringLiteral("1003"));
    EXPECT_EQ(agent->callTargets, QStringList{QStringLiteral("1002")});
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(model()->phoneNumber, QStringLiteral("1002"));
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->callRefusedCallInProgress()});
}

TEST_F(CallsTest, ACallPlacedWhileRegisteredIsNotPlacedAgainByALaterRegistration)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    answered(dial());
    agent->setRegistration(SipUserAgent::RegistrationState::Registered);
    EXPECT_EQ(agent->callTargets.size(), 1);
}

TEST_F(CallsTest, WithoutPermissionNothingHappens)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    permissions->granted = false;
    calls->notifyInitCall(QStringLiteral("1002"));
    EXPECT_TRUE(agent->callTargets.isEmpty());
    EXPECT_TRUE(viewStates.isEmpty());
}

// ---- controls ----------------------------------------------------------------------------------

TEST_F(CallsTest, HangUpOfACallSends603AndTheModelFollowsTheEnd)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    manager->handUpCall(true, {});
    EXPECT_EQ(call->hangUps, QList<int>{603});
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN) << "until the stack reports the end";
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Local);
    EXPECT_EQ(model()->state, CallState::NONE);
}

TEST_F(CallsTest, MuteTwiceReturnsToUnmutedAndPublishesTwice)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    const int before = published;
    std::optional<bool> first, second;
    manager->muteAction([&](bool ok) { first = ok; });
    EXPECT_TRUE(model()->mute);
    manager->muteAction([&](bool ok) { second = ok; });
    EXPECT_FALSE(model()->mute);
    EXPECT_EQ(published, before + 2);
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, true);
    EXPECT_EQ(call->mutes, (QList<bool>{true, false}));
}

TEST_F(CallsTest, SpeakerAndBluetoothExcludeEachOther)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    answered(dial());
    std::optional<int> bt;
    manager->setBluetooth([&](int v) { bt = v; });
    EXPECT_EQ(bt, 0);
    EXPECT_TRUE(model()->bluetooth);
    std::optional<bool> speaker;
    manager->enableSpeaker([&](bool v) { speaker = v; });
    EXPECT_EQ(speaker, true);
    EXPECT_TRUE(model()->speaker);
    EXPECT_FALSE(model()->bluetooth) << "the speaker switches bluetooth off";
    EXPECT_TRUE(helper->isSpeakerOn());
    manager->setBluetooth({});
    EXPECT_TRUE(model()->bluetooth);
    EXPECT_FALSE(model()->speaker) << "bluetooth switches the speaker off";
    EXPECT_FALSE(helper->isSpeakerOn());
}

TEST_F(CallsTest, HoldToneAndTransferReachTheCall)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    std::optional<bool> held;
    manager->holdAction([&](bool v) { held = v; });
    EXPECT_EQ(held, true);
    EXPECT_EQ(call->holds, 1);
    EXPECT_FALSE(model()->hold) << "the flag follows the stack's report";
    std::optional<QString> tone;
    manager->sendTone(QStringLiteral("5#"), [&](QString t) { tone = t; });
    EXPECT_EQ(tone, QStringLiteral("5#"));
    EXPECT_EQ(call->dtmf, QStringLiteral("5#"));
    manager->transfer(QStringLiteral("1003"), {});
    EXPECT_EQ(call->refers, QStringList{QStringLiteral("1003")});
}

TEST_F(CallsTest, ARefusedTransferKeepsTheCallAndSaysSo)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    manager->transfer(QStringLiteral("1003"), {});
    agent->raise(call, SipCallEvent::Type::ReferFailed, SipCallEvent::Originator::Remote, 603, QStringLiteral("Decline"));
    EXPECT_EQ(notices, QStringList{CustomLocalizationsDelegate::stringsBase->transferFailed()});
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_TRUE(call->hangUps.isEmpty());
}

TEST_F(CallsTest, HoldWithoutACallAnswersFalse)
{
    make();
    std::optional<bool> held;
    manager->holdAction([&](bool v) { held = v; });
    EXPECT_EQ(held, false);
}

TEST_F(CallsTest, HoldReportsSetOurHoldAndTheFarEndsApart)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    call->remoteHold = true;
    agent->raise(call, SipCallEvent::Type::Hold, SipCallEvent::Originator::Remote);
    EXPECT_FALSE(model()->hold);
    EXPECT_TRUE(model()->remoteHold);
    call->remoteHold = false;
    agent->raise(call, SipCallEvent::Type::Unhold, SipCallEvent::Originator::Remote);
    EXPECT_FALSE(model()->remoteHold);
    EXPECT_EQ(viewStates.last(), CallViewState::IN_PROGRESS_IN);
}

TEST_F(CallsTest, AFailedMediaPathHangsTheCallUp)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    call->reportIce(MediaSession::IceState::Connected);
    EXPECT_EQ(model()->iceState, IceConnectionState::connected);
    call->reportIce(MediaSession::IceState::Failed);
    EXPECT_EQ(model()->iceState, IceConnectionState::failed);
    EXPECT_EQ(call->hangUps, QList<int>{603});
}

TEST_F(CallsTest, CallPageOperationsWithoutACall)
{
    make();
    manager->callInProgressOut({});
    EXPECT_EQ(model()->state, CallState::NONE);
    EXPECT_TRUE(viewStates.isEmpty());
    manager->returnToCall({});
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(viewStates, QList<CallViewState>{CallViewState::IN_PROGRESS_IN});
    const int before = published;
    manager->inCallPage();
    EXPECT_TRUE(model()->insideCallPage);
    manager->outCallPage();
    EXPECT_FALSE(model()->insideCallPage);
    EXPECT_EQ(published, before) << "the call-page flag is not published";
}

TEST_F(CallsTest, ANewViewSlotIsToldTheStateOfTheCallInProgress)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    QList<CallViewState> late;
    manager->setViewCallAction([&](CallViewState s) { late << s; });
    EXPECT_EQ(late, QList<CallViewState>{CallViewState::IN_PROGRESS_IN});
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote);
    QList<CallViewState> afterEnd;
    manager->setViewCallAction([&](CallViewState s) { afterEnd << s; });
    EXPECT_TRUE(afterEnd.isEmpty());
}

TEST_F(CallsTest, TheCallStreamReplaysTheLastPublishedModelOnly)
{
    make();
    int early = 0;
    Subscription s1 = manager->getCallStream().listen([&](const SipCallModelRef&) { ++early; });
    EXPECT_EQ(early, 0) << "nothing before the first publication";
    ASSERT_NO_FATAL_FAILURE(registered());
    FakeSipStackCall* call = dial();
    answered(call);
    agent->raise(call, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote);
    SipCallModelRef last;
    Subscription s2 = manager->getCallStream().listen([&](const SipCallModelRef& m) { last = m; });
    ASSERT_TRUE(last);
    EXPECT_EQ(last->state, CallState::NONE);
    EXPECT_EQ(last, model());
}

TEST_F(CallsTest, PickUpWithoutACallIsNotKeptForTheNextCall)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    manager->pickUpCall({});
    EXPECT_FALSE(manager->isPendingAccept()) << "no call was shown: nothing to keep the accept for";
    EXPECT_EQ(starts(), 1);
    FakeSipStackCall* next = agent->incoming(QStringLiteral("3055550142"));
    EXPECT_EQ(model()->state, CallState::INCOMING) << "the next call rings";
    EXPECT_EQ(next->answers, 0) << "and is not answered with the microphone open";
}

TEST_F(CallsTest, HangUpDropsAPendingAccept)
{
    make();
    ASSERT_NO_FATAL_FAILURE(registered());
    manager->pickUpCall({});
    manager->handUpCall(false, {});
    EXPECT_FALSE(manager->isPendingAccept());
}

} // namespace
