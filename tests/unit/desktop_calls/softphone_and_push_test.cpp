/*
 * Checks the softphone panel and the push call services, with fake preferences standing in for
 * what survives a restart. A softphone is built over the shared preferences and call manager, and
 * load must run before its state means anything. The push tests move a clock of their own, which
 * decides when a shown call or a stored cancellation stops counting. Failing reads and writes are
 * switched on in the fake to show that neither reaches the caller.
 */
#include "sip/desktop/desktop_softphone.h"
#include "sip/push/foreground_sip_task.h"
#include "sip/push/incoming_call_service.h"
#include "sip/push/kamailio_sip_push_service.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/fake_sip_call_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SoftphoneTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::shared_ptr<FakeSipCallManager> calls = std::make_shared<FakeSipCallManager>();
    // Counts how often a softphone asks for the call manager, which reveals a repeated
    // subscription.
    int lookups = 0;

    // A second softphone made by the same test shares the preferences, so it acts as the next run
    // of the program.
    std::unique_ptr<DesktopSoftphone> make()
    {
        return std::make_unique<DesktopSoftphone>(prefs, [this] {
            ++lookups;
            return calls;
        });
    }
    // Sends a new model that carries only a state, as if the call had changed.
    void publish(CallState state)
    {
        auto model = std::make_shared<SipCallModel>();
        model->state = state;
        calls->getCallStream().add(model);
    }
};

TEST_F(SoftphoneTest, StartsClosedAndRemembersTheUsersToggle)
{
    auto softphone = make();
    softphone->load();
    EXPECT_FALSE(softphone->isOpen());
    softphone->toggle();
    EXPECT_TRUE(softphone->isOpen());

    auto afterRestart = make();
    afterRestart->load();
    EXPECT_TRUE(afterRestart->isOpen());
}

TEST_F(SoftphoneTest, ACallOpensThePanelWithoutChangingWhatIsRemembered)
{
    auto softphone = make();
    softphone->load();
    softphone->openForCall();
    EXPECT_TRUE(softphone->isOpen());
    // The panel was opened by a call and not by the user, so nothing may be written; the next run
    // then starts closed.
    EXPECT_EQ(prefs->writes, 0);

    auto afterRestart = make();
    afterRestart->load();
    EXPECT_FALSE(afterRestart->isOpen());
}

TEST_F(SoftphoneTest, FollowsTheCallsOnceAndCloseWhileClosedChangesNothingOnScreen)
{
    auto softphone = make();
    softphone->load();
    // Loading again must not look up the call manager or listen a second time, so the count stays
    // at one.
    softphone->load();
    EXPECT_EQ(lookups, 1);
    publish(CallState::INCOMING);
    EXPECT_TRUE(softphone->isInCall());
    publish(CallState::NONE);
    EXPECT_FALSE(softphone->isInCall());

    softphone->close();
    EXPECT_FALSE(softphone->isOpen());
    // Closing writes even though the panel was already closed. A missing entry would give an
    // invalid variant, which differs from a stored false.
    EXPECT_EQ(prefs->values.value(QStringLiteral("desktop_softphone_open")), QVariant(false)) << "written again";
}

TEST_F(SoftphoneTest, AFailingPreferenceStoreStillOpensAndClosesForThisRun)
{
    // A failed read falls back to closed, and a failed write must not stop the toggle from taking
    // effect.
    prefs->failReads = true;
    prefs->failWrites = true;
    auto softphone = make();
    softphone->load();
    EXPECT_FALSE(softphone->isOpen());
    softphone->toggle();
    EXPECT_TRUE(softphone->isOpen());
}

// ---- push call services (inactive on the desktop) ------------------------------------

class PushServicesTest : public ::testing::Test {
protected:
    // The service reads this member through the lambda at each use, so assigning to it moves the
    // service's time.
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    IncomingCallService service{nullptr, prefs, [this] { return now; }};

    // Replaces the whole stored list. An entry is a call id, a bar and a time in milliseconds
    // since the epoch.
    void cancelledAt(const QStringList& entries) { prefs->values.insert(QStringLiteral("push_cancelled_call_ids"), entries); }
    QString stamp(qint64 secondsAgo) const { return QString::number(now.addSecs(-secondsAgo).toMSecsSinceEpoch()); }
};

TEST_F(PushServicesTest, WithoutANativeScreenTheEndRequestsOnlyResetTheFields)
{
    EXPECT_FALSE(service.hasActiveCallUI());
    service.showIncomingCall(std::nullopt, QString(), QStringLiteral("3055550142"), std::nullopt);
    EXPECT_TRUE(service.hasActiveCallUI());
    ASSERT_TRUE(service.currentCallId());
    EXPECT_FALSE(service.currentCallId()->isEmpty()) << "a fresh id when none is given";
    // After 61 seconds the call no longer counts as active, though nothing has ended it.
    now = now.addSecs(61);
    EXPECT_FALSE(service.hasActiveCallUI());
    service.endCall();
    EXPECT_FALSE(service.currentCallId());
    EXPECT_FALSE(service.isShown());
    // Runs with no call left and must simply return.
    service.endAllCalls();
}

TEST_F(PushServicesTest, ACancellationCountsForTwoMinutes)
{
    // One valid entry, 119 seconds old, stands among malformed ones: without a bar, without an id
    // and without a number. They have to be passed over without hiding the valid one.
    cancelledAt({QStringLiteral("abc|") + stamp(119), QStringLiteral("no-bar"), QStringLiteral("|") + stamp(1),
                 QStringLiteral("x|notanumber")});
    EXPECT_TRUE(service.wasCancelledByPush(QStringLiteral("abc")));
    EXPECT_FALSE(service.wasCancelledByPush(QStringLiteral("no-bar")));
    // An empty id must not match the recent entry whose id is empty.
    EXPECT_FALSE(service.wasCancelledByPush(QString()));
    EXPECT_FALSE(service.wasCancelledByPush(std::nullopt));
    // At 121 seconds the entry is past the limit of 120.
    cancelledAt({QStringLiteral("abc|") + stamp(121)});
    EXPECT_FALSE(service.wasCancelledByPush(QStringLiteral("abc")));
    prefs->failReads = true;
    EXPECT_FALSE(service.wasCancelledByPush(QStringLiteral("abc")));
}

TEST_F(PushServicesTest, ACancelPushIsNotACallPush)
{
    KamailioSipPushService push([this] { return now; });
    PushMessage cancelled{QString(), {{QStringLiteral("type"), QStringLiteral("call_cancelled")},
                                      {QStringLiteral("call_id"), QStringLiteral("c1")}}};
    EXPECT_TRUE(KamailioSipPushService::isCancelPush(cancelled));
    EXPECT_FALSE(push.handleBackgroundKamailioMessage(cancelled));
    // One sign is enough for a call: the type, the event or just a call id. The cancellation above
    // carries a call id too, so its type has to be checked before that.
    const PushMessage calls[] = {
        {QString(), {{QStringLiteral("type"), QStringLiteral("incoming_call")}}},
        {QString(), {{QStringLiteral("event"), QStringLiteral("incoming_call")}}},
        {QString(), {{QStringLiteral("call_id"), QStringLiteral("c2")}}},
    };
    for (const PushMessage& m : calls) EXPECT_TRUE(push.handleBackgroundKamailioMessage(m));
    EXPECT_FALSE(push.handleBackgroundKamailioMessage(PushMessage{QString(), {{QStringLiteral("type"), QStringLiteral("sms")}}}));
    push.handleCancelPush(cancelled);  // logged only; nothing is recorded on the desktop
    EXPECT_TRUE(ForegroundSipTask::start());
}

} // namespace
