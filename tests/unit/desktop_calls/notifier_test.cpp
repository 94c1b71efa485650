/*
 * Checks the desktop notifications for calls and messages in two stages. The first tests use a
 * connection that does not exist and cover the ids, the texts, the window handling and the routing
 * of responses. The others run the notifier against a fake notification server on a private bus,
 * where replies and signals arrive later. Such a test therefore waits for the request, and often a
 * little longer for the reply with the id, before it acts on the notification. The fake window
 * manager decides whether the window counts as in front, which suppresses notifications.
 */
#include "res/strings/custom_localizations_delegate.h"
#include "sip/desktop/desktop_incoming_call_notifier.h"
#include "support/fakes/fake_notification_server.h"
#include "support/fakes/fake_window_manager.h"
#include "support/private_bus.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Notifier = DesktopIncomingCallNotifier;

// The id is derived from the key alone, so different spellings of one number end in the same
// notification.
TEST(NotifierIdsTest, MessageIdsFollowTheLastTenDigitsOrTheWholeKey)
{
    // "+1 (305) 555-0142" has the digits 13055550142, and the last ten are 3055550142, so all
    // three spellings give one id.
    const uint same = Notifier::messageId(QStringLiteral("3055550142"));
    EXPECT_EQ(Notifier::messageId(QStringLiteral("+1 (305) 555-0142")), same);
    EXPECT_EQ(Notifier::messageId(QStringLiteral("13055550142")), same);
    // Pins the hash itself, not just its consistency: 7367 is 7100 plus an offset of 267.
    EXPECT_EQ(Notifier::messageId(QStringLiteral("abc")), 7367u);
    // A key with a letter is hashed whole, digits or not.
    EXPECT_NE(Notifier::messageId(QStringLiteral("x3055550142")), same);
    // The ids span 7100 to 8123, which is 1024 values. The empty key and one with letters outside
    // ASCII have to land in that range too.
    for (const QString& key : {QStringLiteral("abc"), QStringLiteral("thread-42"), QStringLiteral("3055550142"),
                               QString(), QStringLiteral("ñandú")}) {
        const uint id = Notifier::messageId(key);
        EXPECT_GE(id, 7100u);
        EXPECT_LE(id, 8123u);
    }
    // Lies below 7100, so no message id can replace the call notification.
    EXPECT_EQ(Notifier::kCallNotificationId, 7001u);
}

TEST(NotifierIdsTest, CallBodyShowsTheNumberOnce)
{
    // An empty name leaves the number alone, without a separator, and a name that already holds
    // the number is not extended by it.
    const struct {
        QString name, number, body;
    } cases[] = {
        {QString(), QStringLiteral("3055550142"), QStringLiteral("3055550142")},
        {QStringLiteral("Ann Lee"), QStringLiteral("3055550142"), QStringLiteral("Ann Lee · 3055550142")},
        {QStringLiteral("Ann Lee (3055550142)"), QStringLiteral("3055550142"), QStringLiteral("Ann Lee (3055550142)")},
    };
    for (const auto& c : cases) EXPECT_EQ(Notifier::callBody(c.name, c.number), c.body);
}

TEST(NotifierWindowTest, InFrontOnlyWhenShownNotMinimisedAndFocused)
{
    auto wm = std::make_shared<FakeWindowManager>();
    // Qt gives an unconnected object for a connection name it does not know, so this notifier
    // works without a bus.
    Notifier notifier(QDBusConnection(QStringLiteral("none")), wm);
    // The last three rows each change one flag of the first, which shows that each condition alone
    // is enough to deny "in front".
    const struct {
        bool minimized, visible, focused, inFront;
    } cases[] = {
        {false, true, true, true}, {true, true, true, false}, {false, false, true, false}, {false, true, false, false}};
    for (const auto& c : cases) {
        wm->minimized = c.minimized;
        wm->visible = c.visible;
        wm->focused = c.focused;
        EXPECT_EQ(notifier.isWindowInFront(), c.inFront);
    }
    wm->failOn = QStringLiteral("never");
    wm->minimized = true;
    // Drops whatever was recorded so far, so the comparison below sees only the calls of
    // bringToFront.
    wm->calls.clear();
    notifier.bringToFront();
    // The order matters: the window is restored and shown first, so that it is on screen when it
    // asks for the focus.
    EXPECT_EQ(wm->calls, (QStringList{QStringLiteral("restore"), QStringLiteral("show"), QStringLiteral("focus")}));
}

// The first argument is the action, empty for a plain click. The second tells the kinds apart:
// "msg|" and a key for a message, empty for the call.
TEST(NotifierResponseTest, RoutesMessageAndCallResponses)
{
    auto wm = std::make_shared<FakeWindowManager>();
    Notifier notifier(QDBusConnection(QStringLiteral("none")), wm);
    QStringList seen;
    // The prefix makes a call with an empty value visible in the list.
    notifier.setOnMessageOpen([&](const QVariant& v) { seen << QStringLiteral("message:") + v.toString(); });

    // A message whose key is no longer known still opens, with no value.
    wm->calls.clear();
    // No message was shown here, so the key has no stored payload and the handler receives an
    // invalid variant, which reads as empty text.
    notifier.onResponse(QString(), QStringLiteral("msg|thread-1"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("message:")});
    EXPECT_TRUE(wm->calls.contains(QStringLiteral("focus"))) << "brought to the front";

    // A click on the call notification without an open action brings the window forward.
    wm->calls.clear();
    notifier.onResponse(QString(), QString());
    EXPECT_TRUE(wm->calls.contains(QStringLiteral("focus")));

    notifier.setOnAccept([&] { seen << QStringLiteral("accept"); });
    notifier.setOnDecline([&] { seen << QStringLiteral("decline"); });
    notifier.setOnOpen([&] { seen << QStringLiteral("open"); });
    notifier.onResponse(QStringLiteral("accept"), QString());
    notifier.onResponse(QStringLiteral("decline"), QString());
    notifier.onResponse(QString(), QString());
    // Skips the entry of the message opened above. With an open action set, the plain click goes
    // to that action.
    EXPECT_EQ(seen.mid(1), (QStringList{QStringLiteral("accept"), QStringLiteral("decline"), QStringLiteral("open")}));
}

TEST(NotifierResponseTest, WithoutABusNothingIsShownAndNothingFails)
{
    auto wm = std::make_shared<FakeWindowManager>();
    Notifier notifier(QDBusConnection(QStringLiteral("none")), wm);
    // The callback has to run even when start-up fails, or whoever waits for it would hang.
    bool done = false;
    notifier.init([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(notifier.isInitialized());
    notifier.showIfBackground(QStringLiteral("Ann"), QStringLiteral("100"));
    notifier.showMessage(QStringLiteral("p"), QStringLiteral("k"), QStringLiteral("b"), QStringLiteral("t"));
    notifier.cancel();
    EXPECT_FALSE(notifier.callShown());
    // A message that could not be shown must not leave its payload behind.
    EXPECT_TRUE(notifier.messagePayloads().isEmpty());
}

// The notifier against a notification server on a private bus.
class NotifierOnBusTest : public ::testing::Test {
protected:
    // Server and notifier use separate connections, so they talk through the daemon as two
    // programs would. The server starts first, because the notifier has to find it during init.
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, which would otherwise use
        // null pointers.
        if (!bus.isUp()) GTEST_FAIL() << "dbus-daemon did not start";
        server = std::make_unique<FakeNotificationServer>(bus.connect());
        ASSERT_TRUE(server->start());
        notifier = std::make_unique<Notifier>(bus.connect(), wm);
        notifier->init({});
        ASSERT_TRUE(notifier->isInitialized());
        spinFor(100);  // the server's capabilities arrive
    }
    // Waits until the server has `n` requests.
    bool requests(int n) { return waitUntil([&] { return server->requests.size() >= n; }, 5000); }

    // Declared first and so destroyed last, after the notifier and the server that are connected
    // to it.
    PrivateBus bus;
    // In its starting state the window does not count as in front, so notifications appear unless
    // a test sets the focus.
    std::shared_ptr<FakeWindowManager> wm = std::make_shared<FakeWindowManager>();
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<Notifier> notifier;
};

TEST_F(NotifierOnBusTest, CallNotificationCarriesItsActionsAndItsAcceptReachesTheCallManager)
{
    int accepts = 0;
    notifier->setOnAccept([&] { ++accepts; });
    notifier->showIfBackground(QStringLiteral("Ann Lee"), QStringLiteral("3055550142"));
    ASSERT_TRUE(requests(1));
    const FakeNotificationServer::Request r = *server->last();
    EXPECT_EQ(r.summary, QStringLiteral("📞 ") + CustomLocalizationsDelegate::stringsBase->incomingCall());
    EXPECT_EQ(r.body, QStringLiteral("Ann Lee · 3055550142"));
    // The list alternates between key and label, so six entries are three actions, with the keys
    // at 0, 2 and 4.
    ASSERT_EQ(r.actions.size(), 6);
    EXPECT_EQ(r.actions.at(2), QStringLiteral("accept"));
    EXPECT_EQ(r.actions.at(4), QStringLiteral("decline"));
    EXPECT_EQ(r.hints.value(QStringLiteral("category")).toString(), QStringLiteral("quorvix_incoming_call"));
    // In the desktop notification protocol zero means that the notification does not expire.
    EXPECT_EQ(r.timeout, 0) << "stays until the call is answered or ends";
    EXPECT_TRUE(notifier->callShown());

    server->invokeAction(r.id, QStringLiteral("accept"));
    ASSERT_TRUE(waitUntil([&] { return accepts == 1; }, 5000));
    EXPECT_FALSE(notifier->callShown());
}

TEST_F(NotifierOnBusTest, ActionsFromAnotherSenderOrForAnotherIdAreIgnored)
{
    int accepts = 0, declines = 0;
    notifier->setOnAccept([&] { ++accepts; });
    notifier->setOnDecline([&] { ++declines; });
    notifier->showIfBackground(QStringLiteral("Ann Lee"), QStringLiteral("3055550142"));
    ASSERT_TRUE(requests(1));
    // The forged signal below uses this genuine id, so only its sender tells it apart from a real
    // answer.
    const uint id = server->last()->id;
    spinFor(100);  // the reply with the id has arrived

    // Another program on the bus claims the user accepted.
    QDBusConnection intruder = bus.connect();
    FakeNotificationServer::emitFrom(intruder, id, QStringLiteral("accept"));
    // The real server, for an id it never gave us.
    server->invokeAction(id + 100, QStringLiteral("accept"));
    // Then the real answer, which must still work.
    server->invokeAction(id, QStringLiteral("decline"));
    // Signals of one sender keep their order, so once the decline is counted the one with the
    // unknown id has been handled. The other sender has no such order, hence the extra pause
    // below.
    ASSERT_TRUE(waitUntil([&] { return declines == 1; }, 5000));
    spinFor(100);
    EXPECT_EQ(accepts, 0);
}

TEST_F(NotifierOnBusTest, NoNotificationWhileTheWindowIsInFront)
{
    wm->focused = true;
    notifier->showIfBackground(QStringLiteral("Ann"), QStringLiteral("100"));
    notifier->showMessage(QStringLiteral("payload"), QStringLiteral("3055550142"), QStringLiteral("hi"),
                          QStringLiteral("Ann"));
    // When nothing should happen there is no event to wait for, so a fixed pause has to do.
    spinFor(200);
    EXPECT_TRUE(server->requests.isEmpty());
    EXPECT_FALSE(notifier->callShown());
    notifier->cancel();  // nothing to remove
    spinFor(100);
    EXPECT_TRUE(server->closed.isEmpty());
}

TEST_F(NotifierOnBusTest, CancelRemovesTheCallNotificationAlsoWhileItIsBeingShown)
{
    notifier->showIfBackground(QStringLiteral("Ann"), QStringLiteral("100"));
    // The notifier has no server id yet, so the cancellation must be remembered and carried out
    // once the reply brings one.
    notifier->cancel();  // before the server's reply
    ASSERT_TRUE(requests(1));
    const uint id = server->last()->id;
    EXPECT_TRUE(waitUntil([&] { return server->closed.contains(id); }, 5000));
}

TEST_F(NotifierOnBusTest, NamesAndTextsStayPlainText)
{
    notifier->showMessage(QVariant(), QStringLiteral("k1"), QStringLiteral("<b>50% off</b> & <a href='x'>more</a>"),
                          QStringLiteral("Ann"));
    ASSERT_TRUE(requests(1));
    // Only the angle brackets and the ampersand are replaced; the percent sign and the quotes stay
    // as they are.
    EXPECT_EQ(server->last()->body, QStringLiteral("&lt;b&gt;50% off&lt;/b&gt; &amp; &lt;a href='x'&gt;more&lt;/a&gt;"));
    // The caller's name is part of the body here, so it goes through the same replacement.
    notifier->showIfBackground(QStringLiteral("<i>Eve</i>"), QStringLiteral("100"));
    ASSERT_TRUE(requests(2));
    EXPECT_EQ(server->last()->body, QStringLiteral("&lt;i&gt;Eve&lt;/i&gt; · 100"));
}

TEST_F(NotifierOnBusTest, OneNotificationPerConversationAndItsClickOpensTheConversation)
{
    QVariant opened;
    // An invalid variant until the handler runs, which is what the wait further down looks for.
    notifier->setOnMessageOpen([&](const QVariant& v) { opened = v; });
    notifier->showMessage(QStringLiteral("first"), QStringLiteral("+1 (305) 555-0142"), QStringLiteral("one"),
                          QStringLiteral("Ann · SMS"));
    ASSERT_TRUE(requests(1));
    // The second message can name the notification it replaces only after the reply to the first
    // has brought its id.
    spinFor(100);
    // The other spelling shares the last ten digits and so the conversation. A text of blanks
    // counts as empty and gives way to the general wording for a new message.
    notifier->showMessage(QStringLiteral("second"), QStringLiteral("13055550142"), QStringLiteral("   "),
                          QStringLiteral("Ann · SMS"));
    ASSERT_TRUE(requests(2));
    const auto second = server->requests.at(1);
    EXPECT_EQ(second.replacesId, server->requests.at(0).id) << "the same conversation replaces its notification";
    EXPECT_EQ(second.id, server->requests.at(0).id);
    EXPECT_EQ(second.body, CustomLocalizationsDelegate::stringsBase->newMessageAction());
    EXPECT_EQ(server->open.size(), 1);

    wm->calls.clear();
    server->invokeAction(second.id, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return opened.isValid(); }, 5000));
    // The newer payload has taken the place of the first, so the click opens the latest message.
    EXPECT_EQ(opened.toString(), QStringLiteral("second"));
    EXPECT_TRUE(wm->calls.contains(QStringLiteral("focus")));
    // A payload is dropped once its notification was clicked.
    EXPECT_FALSE(notifier->messagePayloads().contains(QStringLiteral("13055550142")));
}

TEST_F(NotifierOnBusTest, CancelMessagesRemovesTheConversationsNotifications)
{
    notifier->showMessage(QStringLiteral("a"), QStringLiteral("thread-9"), QStringLiteral("hi"), QStringLiteral("T"));
    notifier->showMessage(QStringLiteral("b"), QStringLiteral("3055550142"), QStringLiteral("hi"), QStringLiteral("T"));
    ASSERT_TRUE(requests(2));
    spinFor(100);
    // The number comes first and the thread key second. Neither is usable here, and that must not
    // be taken as a match for everything.
    notifier->cancelMessages(QStringLiteral("no digits"), QString());
    spinFor(100);
    EXPECT_TRUE(server->closed.isEmpty()) << "an empty thread key and a number without digits remove nothing";

    // One call removes both: the first argument matches the second message in spite of its
    // different formatting, the other matches the thread.
    notifier->cancelMessages(QStringLiteral("(305) 555-0142"), QStringLiteral("thread-9"));
    EXPECT_TRUE(waitUntil([&] { return server->closed.size() == 2; }, 5000));
    EXPECT_TRUE(server->open.isEmpty());
    EXPECT_FALSE(notifier->messagePayloads().contains(QStringLiteral("thread-9")));
}

TEST_F(NotifierOnBusTest, AServerWithoutMarkupGetsTheTextAsItIs)
{
    // The list lacks the markup capability. It must be set before init asks for it, and a second
    // notifier is needed because the one in the fixture has already asked.
    server->capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    Notifier plainNotifier(bus.connect(), wm);
    plainNotifier.init({});
    // Whether text is escaped depends on this answer, so the message may be sent only after it has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return !plainNotifier.serverRendersMarkup(); }, 5000));
    plainNotifier.showMessage(QVariant(), QStringLiteral("k"), QStringLiteral("a < b & c"), QStringLiteral("T"));
    ASSERT_TRUE(requests(1));
    EXPECT_EQ(server->last()->body, QStringLiteral("a < b & c"));
}

} // namespace
