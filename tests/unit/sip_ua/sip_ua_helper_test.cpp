#include "sip/sip_ua_helper.h"

#include "support/fakes/fake_sip_stack.h"
#include "support/manual_timer.h"

#include <gtest/gtest.h>

// Readable failures: the listener log as text.
void PrintTo(const QStringList& lines, std::ostream* os)
{
    *os << "[" << lines.join(QStringLiteral(", ")).toStdString() << "]";
}

namespace {

using Type = SipCallEvent::Type;
using Orig = SipCallEvent::Originator;
using Reg = SipUserAgent::RegistrationState;
using Ice = MediaSession::IceState;

// The wrapper on a fake stack, with every listener writing one line into
// `log` ("registered", "incoming:1001:Ann", "hold:localHold", ...).
class SipUAHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto a = std::make_unique<FakeSipStackAgent>();
        agent = a.get();
        helper = std::make_unique<SipUAHelper>(std::move(a), [this] { return goodNetwork; });
        helper->setTimerFactory([this] { return std::make_unique<ManualOneShotTimer>(clock); });
        helper->setClock([this] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + clock->now()); });
        helper->setRegisterListener({[this] { log << "registered"; }, [this] { log << "registrationFailed"; },
                                     [this] { log << "unregistered"; },
                                     [this](bool up) { log << QStringLiteral("transport:%1").arg(up); }});
        helper->setIncomingCallListener({[this](const QString& n, bool video, const QString& name) {
            log << QStringLiteral("incoming:%1:%2%3").arg(n, name, video ? QStringLiteral(":video") : QString());
        }});
        helper->setCallListener({[this](const QString& n, const QString&) { log << "connected:" + n; },
                                 [this](CallEndReason) { log << "ended"; }});
        helper->setHoldStateListener({[this](HoldState s) { log << "hold:" + holdStateText(s).section('.', 1); }});
        helper->setIceConnectionStateListener(
            {[this](IceConnectionState s) { log << "ice:" + iceConnectionStateText(s).section('.', 1); }});
        helper->setCallWaitingListener({[this](const QString& n, const QString&) { log << "waiting:" + n; },
                                        [this] { log << "waitingEnded"; }, [this] { log << "heldEnded"; },
                                        [this](const QString& n, const QString&) { log << "heldRestored:" + n; }});
        helper->setTransferListener(
            {[this](const QString& t) { log << "transferCompleted:" + t; },
             [this](const QString& t, int code, const QString&) { log << QStringLiteral("transferFailed:%1:%2").arg(t).arg(code); }});
        helper->setCallWaitingEnabled(true);
        helper->init();
    }

    void registerAccount()
    {
        helper->registerAccount(QStringLiteral("1001"), QStringLiteral("1001-Front desk"), QStringLiteral("pbx.test"),
                                QStringLiteral("secret"), QStringLiteral("1001"), QStringLiteral("wss://pbx.test:7443"));
    }
    void registerAndConnect()
    {
        registerAccount();
        agent->setTransport(SipTransport::State::Connected);
        agent->setRegistration(Reg::Registered);
        log.clear();
    }
    // An incoming call of `user`, answered and connected.
    FakeSipStackCall* connectedIncoming(const QString& user)
    {
        FakeSipStackCall* c = agent->incoming(user, user + QStringLiteral(" name"));
        helper->answer();
        agent->raise(c, Type::Accepted, Orig::Local, 200);
        agent->raise(c, Type::Confirmed, Orig::Remote);
        return c;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeSipStackAgent* agent = nullptr;
    std::unique_ptr<SipUAHelper> helper;
    bool goodNetwork = false;
    QStringList log;
};

// ---- registration -----------------------------------------------------------

TEST_F(SipUAHelperTest, RegisterStartsTheAgentWithTheAccountSettings)
{
    clock->advance(5000);
    registerAccount();
    ASSERT_EQ(agent->starts.size(), 1);
    const SipUserAgentSettings& s = agent->starts[0];
    EXPECT_EQ(s.webSocketUrl, QUrl(QStringLiteral("wss://pbx.test:7443")));
    EXPECT_EQ(s.origin, QStringLiteral("https://pbx.test"));
    EXPECT_EQ(s.sipUri, QStringLiteral("sip:1001@pbx.test"));
    EXPECT_EQ(s.authorizationUser, QStringLiteral("1001"));
    EXPECT_EQ(s.password, QStringLiteral("secret"));
    EXPECT_EQ(s.displayName, QStringLiteral("1001-Front desk"));
    EXPECT_EQ(s.userAgent, QStringLiteral("Quorvix-Mobile-SIP"));
    EXPECT_TRUE(s.registerOnStart);
    EXPECT_EQ(s.registerExpires, 60);
    EXPECT_EQ(s.extraRegisterHeaders, QStringList{QStringLiteral("X-DND: 0")});
    EXPECT_EQ(helper->uaStartedAt(), QDateTime::fromMSecsSinceEpoch(1'700'000'005'000LL));
    ASSERT_TRUE(helper->settings().has_value());
    EXPECT_EQ(helper->settings()->sipUri, s.sipUri);
}

TEST_F(SipUAHelperTest, DndHeaderGoesOutAtOnceOnlyWhileRegistered)
{
    // Before any registration only the flag changes.
    helper->setDnd(true);
    EXPECT_TRUE(helper->dnd());
    EXPECT_TRUE(agent->extraRegisterHeaders.isEmpty());
    EXPECT_EQ(agent->registerNows, 0);
    // The next registration carries it.
    registerAccount();
    EXPECT_EQ(agent->starts.last().extraRegisterHeaders, QStringList{QStringLiteral("X-DND: 1")});
    // Not registered yet: the header waits for the registration.
    helper->setDnd(false);
    EXPECT_EQ(agent->extraRegisterHeaders, QStringList{QStringLiteral("X-DND: 0")});
    EXPECT_EQ(agent->registerNows, 0);
    // Registered: a REGISTER with the new header at once.
    agent->setTransport(SipTransport::State::Connected);
    agent->setRegistration(Reg::Registered);
    helper->setDnd(true);
    ASSERT_EQ(agent->registerHeadersSent.size(), 1);
    EXPECT_EQ(agent->registerHeadersSent[0], QStringList{QStringLiteral("X-DND: 1")});
    EXPECT_EQ(helper->settings()->extraRegisterHeaders, QStringList{QStringLiteral("X-DND: 1")});
}

TEST_F(SipUAHelperTest, RegistrationAndTransportEventsReachTheListener)
{
    registerAccount();
    agent->setTransport(SipTransport::State::Connecting);
    agent->setTransport(SipTransport::State::Connected);
    agent->setRegistration(Reg::Registering);
    agent->setRegistration(Reg::Registered);
    EXPECT_TRUE(helper->isRegistered());
    EXPECT_TRUE(helper->isTransportConnected());
    agent->setRegistration(Reg::Failed);
    EXPECT_FALSE(helper->isRegistered());
    agent->setTransport(SipTransport::State::Disconnected);
    agent->setRegistration(Reg::Unregistered);
    EXPECT_FALSE(helper->isTransportConnected());
    EXPECT_EQ(log, (QStringList{"transport:1", "registered", "registrationFailed", "transport:0", "unregistered"}));
}

TEST_F(SipUAHelperTest, StaleEventsOfTheReplacedRunAreDroppedAcrossARestart)
{
    registerAndConnect();
    // The second registration restarts the agent: the end of the first run is reported once.
    registerAccount();
    EXPECT_EQ(agent->starts.size(), 2);
    EXPECT_EQ(log, (QStringList{"transport:0", "unregistered"}));
    EXPECT_FALSE(helper->isRegistered());
    log.clear();
    agent->setTransport(SipTransport::State::Connected);
    agent->setRegistration(Reg::Registered);
    // Late events of the first run while the new one is up.
    emit agent->registrationStateChanged(Reg::Unregistered, 0, QString());
    emit agent->transportStateChanged(SipTransport::State::Disconnected);
    EXPECT_TRUE(helper->isRegistered());
    EXPECT_TRUE(helper->isTransportConnected());
    EXPECT_EQ(log, (QStringList{"transport:1", "registered"}));
}

TEST_F(SipUAHelperTest, UnregisterStopsTheAgentAndReportsTheCallsEnd)
{
    registerAndConnect();
    connectedIncoming(QStringLiteral("2002"));
    log.clear();
    helper->unregister();
    EXPECT_EQ(agent->stops, 1);
    EXPECT_FALSE(helper->isRegistered());
    EXPECT_FALSE(helper->hasCurrentCall());
    EXPECT_EQ(log, (QStringList{"ended", "transport:0", "unregistered"}));
    helper->unregisterKamailio();  // no second agent on the desktop
    EXPECT_EQ(agent->stops, 1);
}

TEST_F(SipUAHelperTest, ClosePrimarySocketOnlyWhenRegistered)
{
    registerAccount();
    helper->closePrimarySocket();
    EXPECT_EQ(agent->stops, 0);
    agent->setTransport(SipTransport::State::Connected);
    agent->setRegistration(Reg::Registered);
    helper->closePrimarySocket();
    EXPECT_EQ(agent->stops, 1);
    EXPECT_FALSE(helper->isRegistered());
}

// ---- calls ------------------------------------------------------------------

TEST_F(SipUAHelperTest, OutgoingCallOffersG722FirstAfterTheAudioDevicesStep)
{
    registerAndConnect();
    std::function<void()> pendingStep;
    helper->setAudioDevicesStep([&](std::function<void()> done) { pendingStep = std::move(done); });
    std::optional<bool> placed;
    helper->startCall(QStringLiteral("1002"), [&](bool ok) { placed = ok; });
    EXPECT_TRUE(agent->callTargets.isEmpty()) << "placed before the audio devices were applied";
    ASSERT_TRUE(pendingStep);
    pendingStep();
    EXPECT_EQ(placed, true);
    ASSERT_EQ(agent->callTargets, QStringList{QStringLiteral("1002")});
    ASSERT_TRUE(agent->offerModifiers[0]);
    EXPECT_EQ(agent->offerModifiers[0](QStringLiteral("m=audio 9 RTP/AVP 0 9\na=rtpmap:9 G722/8000")),
              QStringLiteral("m=audio 9 RTP/AVP 9 0\r\na=rtpmap:9 G722/8000"));
}

TEST_F(SipUAHelperTest, CallStartIsRefusedWhileTheTransportIsDownOrACallIsCurrent)
{
    registerAccount();
    std::optional<bool> placed;
    helper->startCall(QStringLiteral("1002"), [&](bool ok) { placed = ok; });
    EXPECT_EQ(placed, false);
    agent->setTransport(SipTransport::State::Connected);
    connectedIncoming(QStringLiteral("2002"));
    helper->startCall(QStringLiteral("1003"), [&](bool ok) { placed = ok; });
    EXPECT_EQ(placed, false);
    EXPECT_EQ(agent->outgoing.size(), 0);
}

TEST_F(SipUAHelperTest, IncomingCallIsAnsweredOnceAndReportedConnectedThenEnded)
{
    registerAndConnect();
    FakeSipStackCall* c = agent->incoming(QStringLiteral("3055550142"), QStringLiteral("Ann Lee"));
    EXPECT_TRUE(helper->hasCurrentCall());
    helper->answer();
    helper->answer();  // a second answer while one is under way
    EXPECT_EQ(c->answers, 1);
    EXPECT_TRUE(helper->isAnswering());
    agent->raise(c, Type::Accepted, Orig::Local, 200);
    agent->raise(c, Type::Confirmed, Orig::Remote);
    EXPECT_TRUE(helper->isCurrentConnected());
    agent->raise(c, Type::Ended, Orig::Remote);
    EXPECT_FALSE(helper->hasCurrentCall());
    EXPECT_FALSE(helper->isAnswering());
    EXPECT_EQ(log, (QStringList{"incoming:3055550142:Ann Lee", "connected:3055550142", "connected:3055550142",
                                "ended"}));
}

TEST_F(SipUAHelperTest, CaptureRateFollowsTheNetworkQuality)
{
    goodNetwork = true;
    EXPECT_EQ(helper->captureSampleRate(), 16000);
    goodNetwork = false;
    EXPECT_EQ(helper->captureSampleRate(), 8000);
    SipUAHelper unknown(std::make_unique<FakeSipStackAgent>(), {});
    EXPECT_EQ(unknown.captureSampleRate(), 8000);
}

TEST_F(SipUAHelperTest, ControlsWithoutACallDoNothing)
{
    registerAndConnect();
    EXPECT_FALSE(helper->hold());
    EXPECT_TRUE(helper->mute(true));
    EXPECT_TRUE(helper->isMuted());
    helper->sendDTMF(QStringLiteral("5"));
    helper->transfer(QStringLiteral("1003"));
    helper->hangUp();
    helper->rejectWaiting();
    helper->hangUpHeld();
    EXPECT_FALSE(helper->swapCalls());
    std::optional<bool> accepted;
    helper->acceptWaiting([&](bool ok) { accepted = ok; });
    EXPECT_EQ(accepted, false);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SipUAHelperTest, ControlsActOnTheCurrentCall)
{
    registerAndConnect();
    FakeSipStackCall* c = connectedIncoming(QStringLiteral("2002"));
    helper->mute(true);
    helper->sendDTMF(QStringLiteral("12#"));
    helper->enableSpeaker(true);
    helper->hangUp();
    EXPECT_EQ(c->mutes, QList<bool>{true});
    EXPECT_EQ(c->dtmf, QStringLiteral("12#"));
    EXPECT_TRUE(helper->isSpeakerOn());
    EXPECT_EQ(c->hangUps, QList<int>{603});
}

// Our own hold and the far end's are reported apart; the Hold control
// toggles ours only.
TEST_F(SipUAHelperTest, RemoteHoldIsReportedAsRemoteAndNotToggledByOurHold)
{
    registerAndConnect();
    FakeSipStackCall* c = connectedIncoming(QStringLiteral("2002"));
    log.clear();

    agent->raise(c, Type::Hold, Orig::Remote);
    EXPECT_FALSE(helper->isOnHold());
    EXPECT_TRUE(helper->isRemoteHeld());
    EXPECT_TRUE(helper->hold());
    EXPECT_EQ(c->holds, 1) << "the far end's hold is not ours to resume";
    EXPECT_EQ(c->unholds, 0);

    agent->raise(c, Type::Hold, Orig::Local);    // our hold on top of theirs
    agent->raise(c, Type::Unhold, Orig::Remote); // they resume: still held by us
    EXPECT_TRUE(helper->hold());
    EXPECT_EQ(c->unholds, 1);
    agent->raise(c, Type::Unhold, Orig::Local);
    EXPECT_EQ(log, (QStringList{"hold:remoteHold", "hold:localHold", "hold:localHold", "hold:active"}));
}

// ---- second calls -----------------------------------------------------------

TEST_F(SipUAHelperTest, SecondInviteWhileTheFirstRingsIsBusy)
{
    registerAndConnect();
    FakeSipStackCall* first = agent->incoming(QStringLiteral("2002"));
    FakeSipStackCall* second = agent->incoming(QStringLiteral("2003"));
    EXPECT_EQ(second->hangUps, QList<int>{486});
    EXPECT_TRUE(first->hangUps.isEmpty());
    EXPECT_FALSE(helper->hasWaitingCall());
    EXPECT_EQ(log, QStringList{"incoming:2002:"});
}

TEST_F(SipUAHelperTest, SecondInviteWhileConnectedWaitsAndAThirdIsBusy)
{
    registerAndConnect();
    connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* second = agent->incoming(QStringLiteral("2003"));
    FakeSipStackCall* third = agent->incoming(QStringLiteral("2004"));
    EXPECT_TRUE(helper->hasWaitingCall());
    EXPECT_TRUE(second->hangUps.isEmpty());
    EXPECT_EQ(third->hangUps, QList<int>{486});
    EXPECT_TRUE(log.contains("waiting:2003"));
    // Without call waiting the second call is busy too.
    helper->setCallWaitingEnabled(false);
    agent->raise(second, Type::Failed, Orig::Remote, 487);
    FakeSipStackCall* fourth = agent->incoming(QStringLiteral("2005"));
    EXPECT_EQ(fourth->hangUps, QList<int>{486});
}

TEST_F(SipUAHelperTest, WaitingCallerHangingUpLeavesTheCurrentCall)
{
    registerAndConnect();
    FakeSipStackCall* current = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* waiting = agent->incoming(QStringLiteral("2003"));
    log.clear();
    agent->raise(waiting, Type::Failed, Orig::Remote, 487);
    EXPECT_FALSE(helper->hasWaitingCall());
    EXPECT_TRUE(helper->hasCurrentCall());
    EXPECT_TRUE(current->hangUps.isEmpty());
    EXPECT_EQ(log, QStringList{"waitingEnded"});
}

TEST_F(SipUAHelperTest, CurrentEndingRejectsTheWaitingCallWhoseLateEndIsNotTakenForANewCall)
{
    registerAndConnect();
    FakeSipStackCall* current = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* waiting = agent->incoming(QStringLiteral("2003"));
    log.clear();
    agent->raise(current, Type::Ended, Orig::Remote);
    EXPECT_EQ(waiting->hangUps, QList<int>{486});
    EXPECT_EQ(log, QStringList{"ended"});
    // The rejected call's own end comes after: it is the waiting call's, not a current call's.
    agent->raise(waiting, Type::Failed, Orig::Local, 486);
    EXPECT_FALSE(helper->hasCurrentCall());
    EXPECT_FALSE(helper->hasWaitingCall());
    EXPECT_EQ(log, (QStringList{"ended", "waitingEnded"}));
}

TEST_F(SipUAHelperTest, LateEventsOfARefusedCallAreNotAdopted)
{
    registerAndConnect();
    FakeSipStackCall* first = agent->incoming(QStringLiteral("2002"));
    FakeSipStackCall* refused = agent->incoming(QStringLiteral("2003"));
    agent->raise(first, Type::Failed, Orig::Remote, 487);
    log.clear();
    agent->raise(refused, Type::Failed, Orig::Local, 486);
    EXPECT_FALSE(helper->hasCurrentCall());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SipUAHelperTest, TakingTheWaitingCallHoldsTheCurrentOneAndItsLateEventsStayWithIt)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    std::optional<bool> accepted;
    helper->acceptWaiting([&](bool ok) { accepted = ok; });
    EXPECT_EQ(accepted, true);
    EXPECT_EQ(a->holds, 1);
    EXPECT_EQ(w->answers, 1);
    EXPECT_TRUE(helper->hasHeldCall());
    EXPECT_FALSE(helper->hasWaitingCall());
    log.clear();
    // A's hold report is its own: not a hold of the new current call.
    agent->raise(a, Type::Hold, Orig::Local);
    agent->raise(w, Type::Accepted, Orig::Local, 200);
    EXPECT_FALSE(helper->isOnHold());
    EXPECT_EQ(log, QStringList{"connected:2003"});
}

TEST_F(SipUAHelperTest, HeldCallComesBackOnHoldWhenTheCurrentEnds)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    helper->acceptWaiting();
    agent->raise(a, Type::Hold, Orig::Local);
    agent->raise(w, Type::Accepted, Orig::Local, 200);
    log.clear();
    agent->raise(w, Type::Ended, Orig::Remote);
    EXPECT_EQ(log, QStringList{"heldRestored:2002"});
    EXPECT_TRUE(helper->hasCurrentCall());
    EXPECT_FALSE(helper->hasHeldCall());
    EXPECT_TRUE(helper->isOnHold());
    // The Hold control now resumes it.
    EXPECT_TRUE(helper->hold());
    EXPECT_EQ(a->unholds, 1);
}

TEST_F(SipUAHelperTest, SwappingTwiceReturnsToTheFirstArrangementWithoutHoldingAHeldCallAgain)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    helper->acceptWaiting();
    agent->raise(a, Type::Hold, Orig::Local);
    agent->raise(w, Type::Accepted, Orig::Local, 200);
    EXPECT_EQ(a->holds, 1);

    ASSERT_TRUE(helper->swapCalls());  // A current again, W held
    EXPECT_EQ(w->holds, 1);
    EXPECT_EQ(a->unholds, 1);
    EXPECT_FALSE(helper->isOnHold());
    agent->raise(w, Type::Hold, Orig::Local);
    agent->raise(a, Type::Unhold, Orig::Local);

    // The user holds A, then swaps: A, already on hold, is not held again.
    EXPECT_TRUE(helper->hold());
    agent->raise(a, Type::Hold, Orig::Local);
    EXPECT_EQ(a->holds, 2);
    ASSERT_TRUE(helper->swapCalls());  // W current, A held
    EXPECT_EQ(a->holds, 2);
    EXPECT_EQ(w->unholds, 1);
    log.clear();
    agent->raise(w, Type::Ended, Orig::Remote);
    EXPECT_EQ(log, QStringList{"heldRestored:2002"});
}

// A hold or resume the stack cannot send yet (another offer under way, or
// the answered call not confirmed) goes out after the call's next event.
TEST_F(SipUAHelperTest, HoldThatCouldNotGoYetIsSentAfterTheCallsNextEvent)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    helper->acceptWaiting();
    EXPECT_EQ(a->holds, 1);
    // Swapped at once: A's hold is still under way, W's answer not confirmed.
    ASSERT_TRUE(helper->swapCalls());
    EXPECT_EQ(a->unholds, 0) << "A is not held yet: nothing to resume";
    EXPECT_EQ(w->holds, 1);
    // A's hold completes: the resume follows.
    agent->raise(a, Type::Hold, Orig::Local);
    EXPECT_EQ(a->unholds, 1);
    // W is confirmed only now: its hold is asked again.
    agent->raise(w, Type::Confirmed, Orig::Remote);
    EXPECT_EQ(w->holds, 2);
    agent->raise(w, Type::Hold, Orig::Local);
    agent->raise(w, Type::Confirmed, Orig::Remote);
    EXPECT_EQ(w->holds, 2) << "held as wanted: nothing more";
}

TEST_F(SipUAHelperTest, HeldPartyHangingUpLeavesTheCurrentCall)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    helper->acceptWaiting();
    agent->raise(w, Type::Accepted, Orig::Local, 200);
    log.clear();
    agent->raise(a, Type::Ended, Orig::Remote);
    EXPECT_FALSE(helper->hasHeldCall());
    EXPECT_TRUE(helper->hasCurrentCall());
    EXPECT_EQ(log, QStringList{"heldEnded"});
    // Hanging up the held call on request.
    FakeSipStackCall* x = agent->incoming(QStringLiteral("2004"));
    helper->acceptWaiting();
    helper->hangUpHeld();
    EXPECT_EQ(w->hangUps, QList<int>{603});
    EXPECT_TRUE(x->hangUps.isEmpty());
}

// ---- media path -------------------------------------------------------------

TEST_F(SipUAHelperTest, IceReportsAreDeduplicatedAndDisconnectedIsRepeatedAfter20Seconds)
{
    registerAndConnect();
    FakeSipStackCall* c = agent->incoming(QStringLiteral("2002"));
    c->reportIce(Ice::Checking);  // before the call is up: not watched yet
    helper->answer();
    agent->raise(c, Type::Accepted, Orig::Local, 200);
    agent->raise(c, Type::Confirmed, Orig::Remote);
    log.clear();
    c->reportIce(Ice::Connected);
    c->reportIce(Ice::Connected);
    c->reportIce(Ice::Disconnected);
    clock->advance(19'999);
    EXPECT_EQ(log, (QStringList{"ice:connected", "ice:disconnected"}));
    clock->advance(1);
    EXPECT_EQ(log, (QStringList{"ice:connected", "ice:disconnected", "ice:disconnected"}));
    // Back to connected within 20 s cancels the second notice.
    log.clear();
    c->reportIce(Ice::Connected);
    c->reportIce(Ice::Disconnected);
    clock->advance(10'000);
    c->reportIce(Ice::Connected);
    clock->advance(30'000);
    c->reportIce(Ice::New);
    EXPECT_EQ(log, (QStringList{"ice:connected", "ice:disconnected", "ice:connected"}));
    EXPECT_EQ(helper->lastIceState(), IceConnectionState::connected);
}

TEST_F(SipUAHelperTest, WatchingStartsOnceFromTheStateThePathReachedBeforeTheCallWasUp)
{
    registerAndConnect();
    FakeSipStackCall* c = agent->incoming(QStringLiteral("2002"));
    c->reportIce(Ice::Checking);
    helper->answer();
    log.clear();
    agent->raise(c, Type::Accepted, Orig::Local, 200);
    agent->raise(c, Type::Confirmed, Orig::Remote);
    EXPECT_EQ(log, (QStringList{"ice:checking", "connected:2002", "connected:2002"}));
}

TEST_F(SipUAHelperTest, HeldCallsMediaPathIsNotReported)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    a->reportIce(Ice::Connected);
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    helper->acceptWaiting();
    log.clear();
    a->reportIce(Ice::Disconnected);
    clock->advance(25'000);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(a->iceListener) << "the held call's handler is detached";
    agent->raise(w, Type::Accepted, Orig::Local, 200);
    w->reportIce(Ice::Connected);
    EXPECT_EQ(log, (QStringList{"connected:2003", "ice:connected"}));
}

// ---- transfer ---------------------------------------------------------------

TEST_F(SipUAHelperTest, AcceptedTransferEndsOurLegOnlyWhenTheFarEndReportsSuccess)
{
    registerAndConnect();
    FakeSipStackCall* c = connectedIncoming(QStringLiteral("2002"));
    log.clear();
    helper->transfer(QStringLiteral("1003"));
    EXPECT_EQ(c->refers, QStringList{QStringLiteral("1003")});
    agent->raise(c, Type::ReferProgress, Orig::Remote, 202, QStringLiteral("Accepted"));
    agent->raise(c, Type::ReferProgress, Orig::Remote, 100, QStringLiteral("SIP/2.0 100 Trying"));
    EXPECT_TRUE(c->hangUps.isEmpty()) << "the REFER's 202 alone is no success";
    agent->raise(c, Type::ReferProgress, Orig::Remote, 200, QStringLiteral("SIP/2.0 200 OK"));
    EXPECT_EQ(c->hangUps, QList<int>{603});
    EXPECT_EQ(log, QStringList{"transferCompleted:1003"});
}

TEST_F(SipUAHelperTest, RefusedOrFailedTransferKeepsTheCallAndSaysSo)
{
    registerAndConnect();
    FakeSipStackCall* c = connectedIncoming(QStringLiteral("2002"));
    log.clear();
    helper->transfer(QStringLiteral("1003"));
    agent->raise(c, Type::ReferFailed, Orig::Remote, 403, QStringLiteral("Forbidden"));
    helper->transfer(QStringLiteral("1004"));
    agent->raise(c, Type::ReferProgress, Orig::Remote, 202, QStringLiteral("Accepted"));
    agent->raise(c, Type::ReferFailed, Orig::Remote, 486, QStringLiteral("SIP/2.0 486 Busy Here"));
    EXPECT_TRUE(c->hangUps.isEmpty());
    EXPECT_TRUE(helper->hasCurrentCall());
    EXPECT_EQ(log, (QStringList{"transferFailed:1003:403", "transferFailed:1004:486"}));
}

TEST_F(SipUAHelperTest, TransferEndedByTheFarEndFirstSendsNoBye)
{
    registerAndConnect();
    FakeSipStackCall* c = connectedIncoming(QStringLiteral("2002"));
    helper->transfer(QStringLiteral("1003"));
    agent->raise(c, Type::Ended, Orig::Remote);
    agent->raise(c, Type::ReferProgress, Orig::Remote, 200, QStringLiteral("SIP/2.0 200 OK"));
    EXPECT_TRUE(c->hangUps.isEmpty());
    EXPECT_FALSE(helper->hasCurrentCall());
}

TEST_F(SipUAHelperTest, TransferCompletedWhileItsCallIsHeldEndsThatCall)
{
    registerAndConnect();
    FakeSipStackCall* a = connectedIncoming(QStringLiteral("2002"));
    helper->transfer(QStringLiteral("1003"));
    FakeSipStackCall* w = agent->incoming(QStringLiteral("2003"));
    helper->acceptWaiting();
    log.clear();
    agent->raise(a, Type::ReferProgress, Orig::Remote, 200, QStringLiteral("SIP/2.0 200 OK"));
    EXPECT_EQ(a->hangUps, QList<int>{603});
    EXPECT_TRUE(w->hangUps.isEmpty());
    agent->raise(a, Type::Ended, Orig::Local);
    EXPECT_EQ(log, (QStringList{"transferCompleted:1003", "heldEnded"}));
}

// ---- park slots ---------------------------------------------------------------

TEST_F(SipUAHelperTest, ParkSlotsAreSubscribedInOrderAndTheirNotifiesNameTheirSlot)
{
    registerAndConnect();
    agent->refusedSubscriptionTargets << QStringLiteral("sip:park+*5902@pbx.test");
    helper->subscribeParkSlots(QStringLiteral("pbx.test"));
    ASSERT_EQ(agent->subscriptions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(agent->subscriptions[i].target, QStringLiteral("sip:park+*590%1@pbx.test").arg(i + 1));
        EXPECT_EQ(agent->subscriptions[i].event, QStringLiteral("dialog"));
    }
    QStringList notified;
    helper->setParkingNotifyHook([&](const QString& target, const QString& body) { notified << target << body; });
    // The From of the NOTIFY claims another slot: the subscription decides.
    emit agent->notifyReceived(QStringLiteral("sip:park+*5903@pbx.test"), QStringLiteral("<sip:park+*5901@pbx.test>"),
                               QByteArray("<dialog-info/>"));
    EXPECT_EQ(notified, (QStringList{QStringLiteral("sip:park+*5903@pbx.test"), QStringLiteral("<dialog-info/>")}));
}

} // namespace
