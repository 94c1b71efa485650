#include "call_manager_fixture.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace {

// Collects the debug lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        current = this;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            if (current) current->lines << line;
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    int count(const QString& text) const { return int(lines.filter(text).size()); }

    QStringList lines;

private:
    static inline LogCapture* current = nullptr;
    QtMessageHandler previous_ = nullptr;
};

const QString kAnn = QStringLiteral("3055550142");
const QString kBob = QStringLiteral("3055550199");

class IncomingCallsTest : public CallManagerTest {
protected:
    void SetUp() override
    {
        CallManagerTest::SetUp();
        make();
        ASSERT_NO_FATAL_FAILURE(registered());
    }
    SipCallModelRef model() const { return manager->currentCall(); }
    // The stack reports a new incoming call that rings.
    FakeSipStackCall* ring(const QString& number, const QString& displayName = {})
    {
        return agent->incoming(number, displayName);
    }
    // The stack reports `c` (an answered incoming call) up.
    void up(FakeSipStackCall* c)
    {
        agent->raise(c, SipCallEvent::Type::Accepted, SipCallEvent::Originator::Local, 200);
        agent->raise(c, SipCallEvent::Type::Confirmed, SipCallEvent::Originator::Remote);
    }
    void ended(FakeSipStackCall* c) { agent->raise(c, SipCallEvent::Type::Ended, SipCallEvent::Originator::Remote); }
    // A ringing call from `number`, accepted from the card and up.
    FakeSipStackCall* talking(const QString& number)
    {
        FakeSipStackCall* c = ring(number);
        desktop->actions.cardAccept();
        advance(0);
        up(c);
        advance(SipCallManagerImpl::kAnswerFreeMs);
        return c;
    }
};

// ---- ringing ------------------------------------------------------------------------

TEST_F(IncomingCallsTest, DoNotDisturbRefusesFirstAndSecondCallsWith486)
{
    configs->noDisturb = true;
    FakeSipStackCall* first = ring(kAnn);
    EXPECT_EQ(first->hangUps, QList<int>{486});
    EXPECT_EQ(desktop->count(QStringLiteral("startRingtone")), 0);
    EXPECT_EQ(desktop->count(QStringLiteral("notification:")), 0);
    EXPECT_EQ(desktop->count(QStringLiteral("card:")), 0);
    EXPECT_TRUE(viewStates.isEmpty());
    ended(first);

    // Turned on during a call: the second call is refused too, not made to wait.
    configs->noDisturb = false;
    FakeSipStackCall* current = talking(kAnn);
    configs->noDisturb = true;
    FakeSipStackCall* second = ring(kBob);
    EXPECT_EQ(second->hangUps, QList<int>{486});
    EXPECT_FALSE(desktop->waiting);
    EXPECT_FALSE(desktop->waitingTone);
    EXPECT_TRUE(current->hangUps.isEmpty()) << "the current call goes on";
    EXPECT_EQ(model()->phoneNumber, kAnn);
}

TEST_F(IncomingCallsTest, WithTheWindowInFrontItRingsWithoutNotificationOrCard)
{
    desktop->windowInFront = true;
    ring(kAnn);
    EXPECT_EQ(model()->state, CallState::INCOMING);
    EXPECT_EQ(viewStates, QList<CallViewState>{CallViewState::GO_TO});
    EXPECT_TRUE(desktop->ringing);
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("stopAudioTest")));
    EXPECT_EQ(desktop->count(QStringLiteral("notification:")), 0);
    EXPECT_EQ(desktop->count(QStringLiteral("card:")), 0);
}

TEST_F(IncomingCallsTest, InTheBackgroundTheNotificationThenTheCardNameTheCaller)
{
    contacts->business.insert(kAnn, BaseContact(businessContact(QStringLiteral("ann"), QStringLiteral("lee"), kAnn)));
    ring(kAnn, QStringLiteral("Front Desk"));
    const QStringList shown = desktop->calls.filter(QRegularExpression(QStringLiteral("^(notification|card):")));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("notification:Ann Lee|3055550142"),
                                  QStringLiteral("card:Ann Lee|3055550142")}));
    ASSERT_TRUE(model()->contact);
    EXPECT_EQ(model()->phoneNumber, kAnn);
}

TEST_F(IncomingCallsTest, WithoutAContactTheInvitesDisplayNameIsShown)
{
    ring(kBob, QStringLiteral("Front Desk"));
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("notification:Front Desk|3055550199")));
}

TEST_F(IncomingCallsTest, ACallThatEndsWhileItsNotificationIsShownGetsNoCard)
{
    contacts->hold = true;
    FakeSipStackCall* c = ring(kAnn);
    desktop->duringNotification = [&] { ended(c); };
    contacts->releaseHeld();
    EXPECT_EQ(desktop->count(QStringLiteral("notification:")), 1);
    EXPECT_EQ(desktop->count(QStringLiteral("card:")), 0);
    EXPECT_EQ(model()->state, CallState::NONE);
    EXPECT_FALSE(desktop->ringing);
}

TEST_F(IncomingCallsTest, ACallThatEndsDuringItsContactLookupLeavesNothingBehind)
{
    contacts->hold = true;
    FakeSipStackCall* c = ring(kAnn);
    ended(c);
    contacts->releaseHeld();
    EXPECT_FALSE(desktop->ringing);
    EXPECT_EQ(desktop->count(QStringLiteral("startRingtone")), 0);
    EXPECT_EQ(desktop->count(QStringLiteral("notification:")), 0);
    EXPECT_EQ(desktop->count(QStringLiteral("card:")), 0);
    EXPECT_EQ(model()->state, CallState::NONE);
}

// ---- answering ----------------------------------------------------------------------

TEST_F(IncomingCallsTest, TheAnswerSequenceAnswersAtOnceAndRetriesAfter400ms)
{
    LogCapture log;
    FakeSipStackCall* c = ring(kAnn);
    desktop->actions.cardAccept();
    EXPECT_EQ(model()->state, CallState::INIT_CALL) << "shown as being answered, not yet connected";
    EXPECT_EQ(c->answers, 0) << "the first attempt runs as the next task";
    advance(0);
    EXPECT_EQ(c->answers, 1);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #1")), 1);
    EXPECT_FALSE(desktop->ringing);
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("dismissCard:expand"))) << "the card grows back into the window";

    advance(SipCallManagerImpl::kAnswerRetryMs - 1);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #2")), 0);
    advance(1);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #2")), 1) << "still not connected: a second attempt";
    EXPECT_EQ(c->answers, 1) << "the wrapper refuses an answer while one is under way";

    advance(SipCallManagerImpl::kAnswerFreeMs - SipCallManagerImpl::kAnswerRetryMs - 1);
    EXPECT_TRUE(manager->isAnswerInProgress());
    advance(1);
    EXPECT_FALSE(manager->isAnswerInProgress());
}

TEST_F(IncomingCallsTest, NoRetryOnceTheCallIsUpAndRepeatedAcceptsStartOneSequence)
{
    LogCapture log;
    FakeSipStackCall* c = ring(kAnn);
    desktop->actions.notificationAccept();
    desktop->actions.cardAccept();  // another surface, at once
    advance(0);
    up(c);
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);
    advance(SipCallManagerImpl::kAnswerRetryMs);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #2")), 0);
}

TEST_F(IncomingCallsTest, TheSoftphonesAcceptUsesTheSameSequenceAndShowsConnectedOnlyOnceItIs)
{
    LogCapture log;
    FakeSipStackCall* c = ring(kAnn);
    bool done = false;
    manager->connectingWaiting(QString(), {});  // what a view might do first
    EXPECT_EQ(model()->state, CallState::INCOMING) << "not shown connected while it rings";
    manager->pickUpCall([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(model()->state, CallState::INIT_CALL);
    manager->pickUpCall({});  // a double click
    advance(0);
    EXPECT_EQ(c->answers, 1);
    advance(SipCallManagerImpl::kAnswerRetryMs);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("answer attempt #2")), 1);
    up(c);
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);
    EXPECT_EQ(viewStates, (QList<CallViewState>{CallViewState::GO_TO, CallViewState::IN_PROGRESS_IN}));
}

TEST_F(IncomingCallsTest, AnAcceptForACallThatIsGoneOnlyRemovesTheNotificationAndTheCard)
{
    FakeSipStackCall* c = ring(kAnn);
    ended(c);
    desktop->calls.clear();
    desktop->actions.notificationAccept();
    advance(2000);
    EXPECT_EQ(c->answers, 0);
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("cancelNotification")));
    EXPECT_FALSE(manager->isPendingAccept());
    EXPECT_EQ(model()->state, CallState::NONE);
}

TEST_F(IncomingCallsTest, DeclineEndsTheRingingCallWith603AndPutsTheWindowBack)
{
    FakeSipStackCall* c = ring(kAnn);
    ASSERT_TRUE(desktop->cardActive);
    desktop->actions.cardDecline();
    EXPECT_EQ(c->hangUps, QList<int>{603});
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("dismissCard")));
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("cancelNotification")));
    EXPECT_FALSE(desktop->ringing);
    ended(c);
    EXPECT_EQ(model()->state, CallState::NONE);
}

TEST_F(IncomingCallsTest, ATapOnTheNotificationExpandsTheCardOrBringsTheWindowForward)
{
    ring(kAnn);
    ASSERT_TRUE(desktop->cardActive);
    desktop->actions.notificationOpen();
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("dismissCard:expand")));
    desktop->calls.clear();
    desktop->actions.notificationOpen();
    EXPECT_EQ(desktop->calls, QStringList{QStringLiteral("bringToFront")});
}

// ---- call waiting -------------------------------------------------------------------

TEST_F(IncomingCallsTest, ASecondCallWaitsWithItsToneAndLeavesTheCurrentCallAlone)
{
    FakeSipStackCall* a = talking(kAnn);
    desktop->calls.clear();
    const int before = published;
    FakeSipStackCall* b = ring(kBob, QStringLiteral("Bob"));
    ASSERT_TRUE(desktop->waiting);
    EXPECT_EQ(*desktop->waiting, (DesktopOtherCall{kBob, QStringLiteral("Bob")}));
    EXPECT_TRUE(desktop->waitingTone);
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("notification:Bob|3055550199")));
    EXPECT_EQ(desktop->count(QStringLiteral("card:")), 0);
    EXPECT_EQ(model()->phoneNumber, kAnn);
    EXPECT_EQ(published, before) << "the current model is untouched";
    EXPECT_TRUE(b->hangUps.isEmpty());
    EXPECT_TRUE(a->hangUps.isEmpty());

    // Its caller gives up.
    ended(b);
    EXPECT_FALSE(desktop->waiting);
    EXPECT_FALSE(desktop->waitingTone);
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("cancelNotification")));
}

TEST_F(IncomingCallsTest, DeclineWhileACallWaitsRejectsOnlyTheWaitingCall)
{
    FakeSipStackCall* a = talking(kAnn);
    FakeSipStackCall* b = ring(kBob);
    desktop->actions.notificationDecline();
    EXPECT_EQ(b->hangUps, QList<int>{486});
    EXPECT_TRUE(a->hangUps.isEmpty());
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);
}

TEST_F(IncomingCallsTest, AcceptWhileACallWaitsTakesItAndHoldsTheCurrentOne)
{
    FakeSipStackCall* a = talking(kAnn);
    FakeSipStackCall* b = ring(kBob, QStringLiteral("Bob"));
    const SipCallModelRef first = model();
    desktop->calls.clear();
    desktop->actions.cardAccept();
    EXPECT_TRUE(desktop->calls.contains(QStringLiteral("bringToFront")));
    EXPECT_FALSE(desktop->waiting);
    EXPECT_FALSE(desktop->waitingTone);
    ASSERT_TRUE(desktop->held);
    EXPECT_EQ(desktop->held->number, kAnn);
    EXPECT_EQ(manager->heldCall(), first);
    EXPECT_TRUE(first->hold);
    EXPECT_EQ(model()->phoneNumber, kBob);
    EXPECT_EQ(model()->state, CallState::INIT_CALL);
    EXPECT_EQ(b->answers, 1);
    EXPECT_EQ(a->holds, 1) << "the first call is put on hold";
    up(b);
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);

    // The held call's duration keeps counting.
    const qint64 heldBefore = first->duration;
    advance(3 * SipCallManagerImpl::kDurationTickMs);
    EXPECT_EQ(first->duration, heldBefore + 3);
}

TEST_F(IncomingCallsTest, SwapExchangesTheCallsAndSwappingBackRestoresThem)
{
    FakeSipStackCall* a = talking(kAnn);
    FakeSipStackCall* b = ring(kBob);
    desktop->actions.acceptWaiting();
    up(b);
    const SipCallModelRef modelA = manager->heldCall();
    const SipCallModelRef modelB = model();

    desktop->actions.swap();
    EXPECT_EQ(model(), modelA);
    EXPECT_FALSE(modelA->hold);
    EXPECT_EQ(manager->heldCall(), modelB);
    EXPECT_TRUE(modelB->hold);
    EXPECT_EQ(desktop->held->number, kBob);

    desktop->actions.swap();
    EXPECT_EQ(model(), modelB);
    EXPECT_FALSE(modelB->hold);
    EXPECT_EQ(manager->heldCall(), modelA);
    EXPECT_EQ(desktop->held->number, kAnn);
    (void)a;
}

TEST_F(IncomingCallsTest, TheHeldPartyHangingUpClearsTheHeldCallAndTheCurrentOneGoesOn)
{
    FakeSipStackCall* a = talking(kAnn);
    FakeSipStackCall* b = ring(kBob);
    desktop->actions.acceptWaiting();
    up(b);
    ended(a);
    EXPECT_FALSE(manager->heldCall());
    EXPECT_FALSE(desktop->held);
    EXPECT_EQ(model()->phoneNumber, kBob);
    EXPECT_EQ(model()->state, CallState::OUTGOING_PROGRESS_IN);

    desktop->actions.hangUpHeld();  // nothing held any more: nothing happens
    EXPECT_TRUE(b->hangUps.isEmpty());
}

TEST_F(IncomingCallsTest, WhenTheCurrentCallEndsTheHeldOneComesBackOnHold)
{
    FakeSipStackCall* a = talking(kAnn);
    FakeSipStackCall* b = ring(kBob);
    desktop->actions.acceptWaiting();
    up(b);
    const SipCallModelRef modelA = manager->heldCall();
    ended(b);
    EXPECT_EQ(model(), modelA);
    EXPECT_TRUE(model()->hold);
    EXPECT_EQ(model()->phoneNumber, kAnn);
    EXPECT_FALSE(desktop->held);
    EXPECT_NE(model()->state, CallState::NONE);

    desktop->actions.hangUpHeld();
    EXPECT_TRUE(a->hangUps.isEmpty()) << "the restored call is current, not held";
}

TEST_F(IncomingCallsTest, AWaitingCallThatEndsDuringItsLookupShowsNothing)
{
    talking(kAnn);
    contacts->hold = true;
    FakeSipStackCall* b = ring(kBob);
    ended(b);
    contacts->releaseHeld();
    EXPECT_FALSE(desktop->waiting);
    EXPECT_FALSE(desktop->waitingTone);
    EXPECT_EQ(desktop->count(QStringLiteral("startWaitingTone")), 0);
}

} // namespace
