/*
 * Follows the four parking slots from dialog-info notifies, local parking and retrieval to the
 * lists they publish. Static parsing of caller and busy state is tested first on bare XML bodies;
 * the fixture then feeds whole notifies to one DesktopParkingSlots with a settable clock and a
 * fake repository that receives dialled codes. The last test runs the same path through a
 * SipUAHelper and a fake agent, where subscriptions must exist before notifies arrive.
 */
#include "call_views_fakes.h"

#include "sip/desktop/desktop_parking_slots.h"
#include "sip/sip_ua_helper.h"
#include "support/fakes/fake_sip_stack.h"

#include <gtest/gtest.h>

namespace {

// Half an hour apart, so a test can tell whether a slot kept its first parking time or was stamped
// again.
const QDateTime kEarlier = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(9, 30));

// Builds a full-state body with one dialog. The remote and local parts are inserted as raw XML,
// and an empty one leaves its element out entirely. The entity names slot *5902 whatever target
// the test passes with the body, which must not matter because the slot is taken from the target.
QString dialogInfo(const QString& state, const QString& remote, const QString& local = {})
{
    QString dialog = QStringLiteral("<dialog id=\"1\" direction=\"recipient\"><state>%1</state>").arg(state);
    if (!remote.isEmpty()) dialog += QStringLiteral("<remote>%1</remote>").arg(remote);
    if (!local.isEmpty()) dialog += QStringLiteral("<local>%1</local>").arg(local);
    dialog += QStringLiteral("</dialog>");
    return QStringLiteral("<?xml version=\"1.0\"?>\n<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" "
                          "version=\"3\" state=\"full\" entity=\"sip:park+*5902@pbx.test\">\n%1\n</dialog-info>")
        .arg(dialog);
}

QString target(const QString& code)
{
    return QStringLiteral("sip:park+%1@pbx.test").arg(code);
}

class ParkingSlotsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeCallRepository> calls = std::make_shared<FakeCallRepository>();
    QDateTime now = kNow;
    // Both collaborators are passed as functions, and the clock is read when a slot changes, so a
    // test can move `now` between two steps.
    DesktopParkingSlots parking{[this] { return calls; }, [this] { return now; }};

    // Positions count from 1 and the list from 0: slot(2) is entry 1, code *5902. The position
    // must be 1 to 4, since at() does not accept an index outside the list.
    ParkSlot slot(int position) const { return parking.currentSlots().at(position - 1); }
};

// The label is "name (user)" when a display name exists and the bare user otherwise. The remote
// identity is preferred, but an address of the slot itself is no caller, so the local identity is
// tried next; if neither names a party there is no value.
TEST(ParkSlotCallerTest, TheLabelOfTheParkedPartyFromADialogInfoBody)
{
    const struct {
        const char* name;
        QString body;
        std::optional<QString> caller;
    } cases[] = {
        {"remote identity with a display name",
         dialogInfo("confirmed", "<identity display=\"Ann Lee\">sip:3055550142@pbx.test</identity>"),
         QStringLiteral("Ann Lee (3055550142)")},
        {"remote is the slot itself: the local identity names the caller",
         dialogInfo("confirmed", "<identity>sip:park+*5902@pbx.test</identity>",
                    "<identity>sip:3055550142@pbx.test</identity>"),
         QStringLiteral("3055550142")},
        {"empty display name", dialogInfo("confirmed", "<identity display=\"\">sip:1002@pbx.test</identity>"),
         QStringLiteral("1002")},
        {"further attributes and blanks, user up to an angle bracket",
         dialogInfo("early", "<identity display=\"Bo\" x=\"1\">\n  sip:1003</identity>"), QStringLiteral("Bo (1003)")},
        {"element spanning lines",
         dialogInfo("confirmed", "\n<target uri=\"sip:x@y\"/>\n<identity display=\"Cy\">sip:1004@pbx.test</identity>\n"),
         QStringLiteral("Cy (1004)")},
        {"no identity anywhere", dialogInfo("confirmed", "<target uri=\"sip:1005@pbx.test\"/>"), std::nullopt},
        {"only the slot's own address", dialogInfo("confirmed", "<identity>sip:park+*5902@pbx.test</identity>"),
         std::nullopt},
        {"no body", QString(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopParkingSlots::callerFrom(c.body), c.caller) << c.name;
}

// The state text is trimmed but compared with its case: " confirmed\n" is busy and "Confirmed" is
// not. States outside confirmed, early and trying, such as "proceeding", count as free.
TEST(ParkSlotBusyTest, ADialogInProgressMeansBusy)
{
    const struct {
        const char* state;
        bool busy;
    } cases[] = {{"confirmed", true}, {"early", true},   {"trying", true},     {" confirmed\n", true},
                 {"terminated", false}, {"Confirmed", false}, {"proceeding", false}};
    for (const auto& c : cases)
        EXPECT_EQ(DesktopParkingSlots::bodyShowsBusy(dialogInfo(QString::fromLatin1(c.state), {})), c.busy) << c.state;
    // Only the state element counts: it may carry attributes, while the state="full" attribute of
    // the root says nothing about a dialog.
    EXPECT_TRUE(DesktopParkingSlots::bodyShowsBusy(QStringLiteral("<state event=\"x\">trying</state>")));
    EXPECT_FALSE(DesktopParkingSlots::bodyShowsBusy(QStringLiteral("<dialog-info version=\"0\" state=\"full\"/>")));
    EXPECT_FALSE(DesktopParkingSlots::bodyShowsBusy(QString()));
}

TEST_F(ParkingSlotsTest, StartsWithFourFreeSlotsInCodeOrder)
{
    const QList<ParkSlot> all = parking.currentSlots();
    ASSERT_EQ(all.size(), 4);
    const QStringList codes = {"*5901", "*5902", "*5903", "*5904"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i].position, i + 1);
        EXPECT_EQ(all[i].code, codes[i]);
        EXPECT_FALSE(all[i].busy);
    }
}

TEST_F(ParkingSlotsTest, ABusyNotifyMarksItsSlotWithTheCaller)
{
    parking.handleNotify(target("*5902"),
                       dialogInfo("confirmed", "<identity display=\"Ann Lee\">sip:3055550142@pbx.test</identity>"));
    const ParkSlot s = slot(2);
    EXPECT_TRUE(s.busy);
    EXPECT_EQ(s.caller, QStringLiteral("Ann Lee (3055550142)"));
    EXPECT_EQ(s.parkedAt, kNow);
    // A notify alone cannot tell who parked the call; the flag becomes true through markParked.
    EXPECT_FALSE(s.parkedByMe);
    EXPECT_FALSE(slot(1).busy);
}

TEST_F(ParkingSlotsTest, ASlotCodeWithoutTheStarIsTheStarredSlot)
{
    // The target lacks the star that the slot codes carry, so 5903 has to be matched to *5903, the
    // third slot.
    parking.handleNotify(QStringLiteral("sip:park+5903@pbx.test"), dialogInfo("trying", {}));
    EXPECT_TRUE(slot(3).busy);
}

TEST_F(ParkingSlotsTest, NotifiesForNoKnownSlotChangeNothing)
{
    int published = 0;
    Subscription sub = parking.parkSlots().listen([&](const QList<ParkSlot>&) { ++published; });
    // Listening delivers the current list straight away, so the count is taken afterwards as the
    // baseline.
    const int before = published;
    for (const QString& t : {target("*5999"), QStringLiteral("sip:1002@pbx.test"), QString()})
        parking.handleNotify(t, dialogInfo("confirmed", "<identity>sip:1@pbx.test</identity>"));
    EXPECT_EQ(published, before);
    for (const ParkSlot& s : parking.currentSlots()) EXPECT_FALSE(s.busy);
}

// The slot is the one our subscription names; what the body says about park
// addresses never picks another.
TEST_F(ParkingSlotsTest, TheSlotComesFromTheSubscriptionNotFromTheBody)
{
    // The two addresses disagree on purpose: the subscription names *5902 and the entity *5904,
    // and slot 2 becomes busy.
    parking.handleNotify(target("*5902"), QStringLiteral("<dialog-info entity=\"sip:park+*5904@pbx.test\">"
                                                       "<dialog><state>confirmed</state></dialog></dialog-info>"));
    EXPECT_TRUE(slot(2).busy);
    EXPECT_FALSE(slot(4).busy);
}

TEST_F(ParkingSlotsTest, ABusyNotifyWithoutIdentityKeepsWhatTheSlotHad)
{
    // The call is parked at 9:00 and the notify comes at 9:30. A parkedAt of 9:00 afterwards shows
    // that a notify for an already parked call neither restamps the slot nor wipes its caller and
    // owner.
    now = kEarlier;
    parking.markParked(QStringLiteral("*5901"), QStringLiteral("Ann Lee (3055550142)"));
    now = kNow;
    parking.handleNotify(target("*5901"), dialogInfo("confirmed", {}));
    const ParkSlot s = slot(1);
    EXPECT_TRUE(s.busy);
    EXPECT_EQ(s.caller, QStringLiteral("Ann Lee (3055550142)"));
    EXPECT_EQ(s.parkedAt, kEarlier);
    EXPECT_TRUE(s.parkedByMe);
}

TEST_F(ParkingSlotsTest, ATerminatedNotifyFreesTheSlotAndDropsItsDetails)
{
    parking.markParked(QStringLiteral("*5901"), QStringLiteral("Ann"));
    // The body still names a party, but a terminated dialog frees the slot before any caller is
    // considered, so the details go too.
    parking.handleNotify(target("*5901"), dialogInfo("terminated", "<identity>sip:3055550142@pbx.test</identity>"));
    const ParkSlot s = slot(1);
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(s.caller, std::nullopt);
    EXPECT_EQ(s.parkedAt, std::nullopt);
    EXPECT_FALSE(s.parkedByMe);
}

TEST_F(ParkingSlotsTest, RetrieveShowsTheSlotFreeAtOnceRemembersItsCallerAndDialsTheCode)
{
    parking.handleNotify(target("*5903"), dialogInfo("confirmed", "<identity display=\"Bo\">sip:1003@pbx.test</identity>"));
    // The slot is shown free without waiting for a notify. Its caller would be lost with that, so
    // a separate record keyed by the code holds caller and position until clearRetrieved drops it.
    parking.retrieve(QStringLiteral("*5903"));
    EXPECT_FALSE(slot(3).busy);
    const auto record = parking.retrievedFor(QStringLiteral("*5903"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->caller, QStringLiteral("Bo (1003)"));
    EXPECT_EQ(record->position, 3);
    ASSERT_TRUE(calls->numbers.hasValue());
    // Dialling means publishing the code on the repository's number stream.
    EXPECT_EQ(calls->numbers.value(), QStringLiteral("*5903"));

    parking.clearRetrieved(QStringLiteral("*5903"));
    EXPECT_FALSE(parking.retrievedFor(QStringLiteral("*5903")));
}

TEST_F(ParkingSlotsTest, RetrievingAnUnknownCodeStillDialsIt)
{
    parking.retrieve(QStringLiteral("*5999"));
    // An unknown code has no slot whose caller could be remembered, so no record is made, yet the
    // dialling goes ahead.
    EXPECT_FALSE(parking.retrievedFor(QStringLiteral("*5999")));
    EXPECT_EQ(calls->numbers.value(), QStringLiteral("*5999"));
}

TEST_F(ParkingSlotsTest, EveryChangePublishesAFreshList)
{
    QList<QList<ParkSlot>> seen;
    Subscription sub = parking.parkSlots().listen([&](const QList<ParkSlot>& list) { seen << list; });
    parking.markParked(QStringLiteral("*5904"), QStringLiteral("Cy"));
    // One list arrives on listening and one for the change. Entry 3 is slot 4, code *5904.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0][3].busy);  // the earlier list is left as it was
    EXPECT_TRUE(seen[1][3].busy);
}

TEST_F(ParkingSlotsTest, SubscribesOncePerStartOfTheUserAgentAndTakesItsNotifies)
{
    auto agentOwner = std::make_unique<FakeSipStackAgent>();
    // The helper takes ownership of the agent, so this plain pointer is kept for inspection and is
    // good only while the helper lives.
    FakeSipStackAgent* agent = agentOwner.get();
    qint64 clock = 1'700'000'000'000LL;
    SipUAHelper helper(std::move(agentOwner), {});
    // The clock is captured by reference, so raising `clock` later moves the helper's time; it is
    // declared before the helper and outlives it.
    helper.setClock([&] { return QDateTime::fromMSecsSinceEpoch(clock); });
    helper.init();
    const auto start = [&] {
        helper.registerAccount(QStringLiteral("1001"), QStringLiteral("Front desk"), QStringLiteral("pbx.test"),
                               QStringLiteral("pw"), QStringLiteral("1001"), QStringLiteral("wss://pbx.test:7443"));
    };
    start();
    parking.ensureSubscribed(helper, QStringLiteral("pbx.test"));
    // A repeated call within the same start adds nothing: one subscription for each of the four
    // slots, not eight in total.
    parking.ensureSubscribed(helper, QStringLiteral("pbx.test"));
    ASSERT_EQ(agent->subscriptions.size(), 4);
    EXPECT_EQ(agent->subscriptions[0].target, QStringLiteral("sip:park+*5901@pbx.test"));
    EXPECT_EQ(agent->subscriptions[3].target, QStringLiteral("sip:park+*5904@pbx.test"));
    EXPECT_EQ(agent->subscriptions[0].event, QStringLiteral("dialog"));

    // From here the notify takes the real route, from the agent's signal to the slot list, with
    // the body as UTF-8 bytes.
    emit agent->notifyReceived(target("*5904"), QStringLiteral("sip:park+*5904@pbx.test"),
                               dialogInfo("confirmed", "<identity>sip:1002@pbx.test</identity>").toUtf8());
    EXPECT_TRUE(slot(4).busy);
    EXPECT_EQ(slot(4).caller, QStringLiteral("1002"));

    // A minute later the account is registered again. That counts as a new start, whose agent
    // knows nothing of the old subscriptions, so four more are made: 4 + 4 = 8.
    clock += 60'000;
    start();
    parking.ensureSubscribed(helper, QStringLiteral("pbx.test"));
    EXPECT_EQ(agent->subscriptions.size(), 8);
    helper.dispose();
}

} // namespace
