#include "messages_fixture.h"

#include "hub_subscriber.h"
#include "support/fakes/call_start_fakes.h"
#include "support/fakes/fake_mercure_rt_manager.h"
#include "ui/message/message_bloc.h"

#include <QSet>

#include <algorithm>

namespace {

// The conversations page's controller over the real repository, the local
// service and (where a test needs it) its real-time hub, used as the page
// uses it.
class MessageListTest : public MessagesServiceFixture {
protected:
    void TearDown() override
    {
        if (bloc) bloc->dispose();
        bloc.reset();
        watching.cancel();
        hub.manager.reset();
        MessagesServiceFixture::TearDown();
    }

    // A new page's controller (the previous one closed first).
    void openList(std::shared_ptr<MercureRTManager> realtime = nullptr)
    {
        if (bloc) bloc->dispose();
        if (!realtime) realtime = std::make_shared<FakeMercureRTManager>();
        bloc = std::make_shared<MessageBloC>(repo, logger, realtime, access, calls, nullptr, configs, status,
                                             permissions);
    }

    QStringList shown() const
    {
        QStringList out;
        for (const MessageThreadItem& item : bloc->messageConversationEntriesStream().value())
            out << item.thread.id.value_or(QStringLiteral("?"));
        return out;
    }
    std::optional<MessageThreadItem> row(const char* id) const
    {
        for (const MessageThreadItem& item : bloc->heldItems())
            if (item.thread.id == QString::fromUtf8(id)) return item;
        return std::nullopt;
    }
    // No load running any more.
    bool settled()
    {
        return bloc->fullScreenLoadingStream().valueOrNull() == std::optional<bool>(false) && !bloc->isLoading();
    }
    // Runs `load` and waits until it has answered.
    void loadAndSettle(const std::function<void()>& load)
    {
        load();
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
    }
    // The service's copy of a conversation of this session.
    QJsonObject onService(const char* id)
    {
        for (const QJsonValue& c : inspect()[QStringLiteral("conversations")].toArray())
            if (c[QStringLiteral("id")].toString() == QLatin1String(id)) return c.toObject();
        return {};
    }

    CallStartJournal journal;
    std::shared_ptr<JournalCallRepository> calls = std::make_shared<JournalCallRepository>(journal);
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);
    std::shared_ptr<JournalPermissions> permissions = std::make_shared<JournalPermissions>(journal);
    std::shared_ptr<MessageBloC> bloc;

    HubSubscriber hub;
    Subscription watching;
};

TEST_F(MessageListTest, ConversationsOfEveryChannelPageSearchAndFilter)
{
    signInIsolated();
    openList();
    bloc->init();
    ASSERT_TRUE(waitUntil([&] { return settled() && shown().size() == 30; })) << shown().size();
    QSet<QString> channels;
    for (const MessageThreadItem& item : bloc->heldItems())
        channels.insert(item.thread.lastMessageChannel.value_or(QString()));
    EXPECT_EQ(channels, (QSet<QString>{"sms", "whatsapp", "instagram", "facebook_messenger", "google_review", "livechat"}));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 8; }));

    // Paging past the first page, until a page adds nothing.
    loadAndSettle([&] { bloc->getMessageConversationEntries(true); });
    const QStringList all = shown();
    EXPECT_EQ(all.size(), 48);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 48);
    loadAndSettle([&] { bloc->getMessageConversationEntries(true); });
    EXPECT_FALSE(bloc->hasMorePages());
    // A next page is asked with the last row's id.
    const QString paging = QStringLiteral("lastConversationUuid=");
    const qsizetype pages = requestsOf(paging).size();
    ASSERT_GE(pages, 2);
    bloc->getMessageConversationEntries(true);
    EXPECT_FALSE(bloc->isLoading()) << "no load started once the list has ended";

    // Searches: a number typed with "+1", a name in another case, then none.
    loadAndSettle([&] { bloc->searchTyped(QStringLiteral("+13055550177")); });
    EXPECT_EQ(shown(), QStringList{"cv-wa-0002"});
    EXPECT_EQ(requestsOf(paging).size(), pages) << "answered after the search, no page was asked once the list ended";
    EXPECT_EQ(bloc->searchTerm(), QStringLiteral("3055550177"));
    loadAndSettle([&] { bloc->searchTyped(QStringLiteral("ALICE")); });
    EXPECT_EQ(shown(), QStringList{"cv-sms-0001"});
    loadAndSettle([&] { bloc->searchTyped(QString()); });
    EXPECT_EQ(shown().size(), 30);

    // Each filter.
    struct Filter {
        const char* what;
        std::function<void()> choose;
        std::function<bool(const MessageThread&)> each;
        QStringList exactly;
    };
    const auto channel = [&](MessageFilterType t) { return [&, t] { bloc->messageConversationEntriesByChannel(t); }; };
    const std::vector<Filter> filters = {
        {"unread", [&] { bloc->selectUnreadOnlyAction(); }, [](const MessageThread& t) { return t.totalUnread > 0; }, {}},
        {"pinned", [&] { bloc->pinedMessageConversationEntries(); }, [](const MessageThread& t) { return t.isPinned; },
         {"cv-sms-0007", "cv-wa-0002"}},
        {"sms", channel(MessageFilterType::sms),
         [](const MessageThread& t) { return t.lastMessageChannel == QStringLiteral("sms"); }, {}},
        {"whatsapp", channel(MessageFilterType::whatsapp), nullptr, {"cv-wa-0002"}},
        {"instagram", channel(MessageFilterType::instagram), nullptr, {"cv-ig-0003"}},
        {"facebook", channel(MessageFilterType::facebook_messenger), nullptr, {"cv-fb-0004"}},
        {"google", channel(MessageFilterType::google_review), nullptr, {"cv-gr-0005"}},
        {"all", [&] { bloc->selectAllAction(); }, nullptr, {}},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.what);
        loadAndSettle(f.choose);
        ASSERT_FALSE(shown().isEmpty());
        if (f.each) {
            for (const MessageThreadItem& item : bloc->heldItems())
                EXPECT_TRUE(f.each(item.thread)) << item.thread.id.value_or(QString()).toStdString();
        }
        if (!f.exactly.isEmpty()) {
            QStringList sorted = shown();
            sorted.sort();
            EXPECT_EQ(sorted, f.exactly);
        }
    }
    EXPECT_EQ(bloc->heldItems().size(), 30);
    EXPECT_EQ(requestsOf(QStringLiteral("status=unread")).size(), 1);
    EXPECT_EQ(requestsOf(QStringLiteral("lastMessageChannel=facebook_messenger")).size(), 1);
}

TEST_F(MessageListTest, APublishedConversationEventReloadsTheListAndTheUnreadCount)
{
    const LoginModel login = signInIsolated();
    ASSERT_TRUE(login.realTimeConfiguration);
    MercureRTManagerImpl& manager = hub.build(*login.realTimeConfiguration, tls, logger);
    std::vector<RealTimeEvent> events;
    watching = manager.eventGlobalStream().listen([&](const RealTimeEvent& e) { events.push_back(e); });
    manager.subscribeTopics();

    openList(hub.manager);
    bloc->init();
    bloc->initRTSubscriptions();
    ASSERT_TRUE(waitUntil([&] { return settled() && shown().size() == 30; }));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 8; }));
    // Live once an event published now reaches this subscription.
    const QString topic = login.realTimeConfiguration->topics.value(0);
    ASSERT_TRUE(waitUntil([&] {
        controlCall("POST", ApiRoute("/_test/publish"),
                    {{QStringLiteral("topic"), topic}, {QStringLiteral("data"), QStringLiteral("{\"probe\": true}")}});
        return waitUntil([&] { return !events.empty(); }, 300);
    }));

    // A customer writes in a conversation that had nothing unread.
    ASSERT_EQ(row("cv-fb-0004")->thread.totalUnread, 0);
    const QString text = QStringLiteral("Is the invoice ready?");
    controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                {{QStringLiteral("token"), accessToken()},
                 {QStringLiteral("conversation"), QStringLiteral("cv-fb-0004")},
                 {QStringLiteral("text"), text}});
    ASSERT_TRUE(waitUntil([&] {
        const auto r = row("cv-fb-0004");
        return r && r->thread.totalUnread == 1 && r->thread.lastMessageText == text;
    }));
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 9; }))
        << "count " << status->unreadMessageStream().value();
    EXPECT_TRUE(bloc->fullScreenLoadingStream().value() == false);

    // Once the page is closed, events reach it no more: it asks the service
    // for nothing.
    bloc->dispose();
    const QString listed = QStringLiteral("itemsPerPage=");
    const qsizetype asked = requestsOf(listed).size();
    controlCall("POST", ApiRoute("/_test/conversations/inbound"),
                {{QStringLiteral("token"), accessToken()},
                 {QStringLiteral("conversation"), QStringLiteral("cv-ig-0003")},
                 {QStringLiteral("text"), QStringLiteral("Hello?")}});
    // The hub hands each event to its listeners in one go: once this one is
    // seen here, a page still listening has asked for its list.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(events.begin(), events.end(),
                           [](const RealTimeEvent& e) { return e.data.contains(QLatin1String("cv-ig-0003")); });
    }));
    // A list asked here after it has answered: a reload the page started on
    // the event went out before it.
    ASSERT_TRUE(load(QStringLiteral("Nobody Of That Name")).isSuccess());
    EXPECT_EQ(requestsOf(listed).size(), asked + 1) << "only the list asked here";
}

TEST_F(MessageListTest, PinsAndUnreadMarksReachTheServiceAndDeletingTheLastConversationEmptiesTheList)
{
    signInIsolated();
    openList();
    bloc->init();
    ASSERT_TRUE(waitUntil([&] { return settled() && shown().size() == 30; }));

    ASSERT_FALSE(row("cv-sms-0001")->thread.isPinned);
    bloc->pinUnpinAction(*row("cv-sms-0001"));
    ASSERT_TRUE(waitUntil([&] { return row("cv-sms-0001")->thread.isPinned; }));
    EXPECT_FALSE(onService("cv-sms-0001")[QStringLiteral("pinedAt")].isNull());
    EXPECT_EQ(shown().indexOf(QStringLiteral("cv-sms-0001")), shown().indexOf(QStringLiteral("cv-sms-0007")) + 1)
        << "after the last pinned one";

    ASSERT_TRUE(row("cv-gr-0005")->thread.hasInbound);
    bloc->markAsLocalUnread(*row("cv-gr-0005"));
    ASSERT_TRUE(waitUntil([&] { return row("cv-gr-0005")->thread.markedUnread; }));
    EXPECT_EQ(onService("cv-gr-0005")[QStringLiteral("totalUnread")].toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return status->unreadMessageStream().value() == 9; }));
    // Marked a second time: nothing is asked (checked once later requests
    // have answered).
    bloc->markAsLocalUnread(*row("cv-gr-0005"));

    // A page opened again and refreshed shows both as the service keeps them.
    openList();
    bloc->init();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 30; }));
    bool refreshed = false;
    bloc->refreshMessageConversationEntries(false, [&] { refreshed = true; });
    ASSERT_TRUE(waitUntil([&] { return refreshed; }));
    EXPECT_EQ(inspect()[QStringLiteral("calls")][QStringLiteral("unread")].toInt(), 1) << "asked once";
    EXPECT_TRUE(row("cv-sms-0001")->thread.isPinned);
    EXPECT_EQ(row("cv-gr-0005")->thread.totalUnread, 1);

    // Unpinned again.
    bloc->pinUnpinAction(*row("cv-sms-0001"));
    ASSERT_TRUE(waitUntil([&] { return !row("cv-sms-0001")->thread.isPinned; }));
    EXPECT_TRUE(onService("cv-sms-0001")[QStringLiteral("pinedAt")].isNull());

    // The only conversation of a search deleted: the list is empty.
    loadAndSettle([&] { bloc->searchTyped(QStringLiteral("Bruno")); });
    ASSERT_EQ(shown(), QStringList{"cv-wa-0002"});
    bloc->deleteThread(row("cv-wa-0002")->thread);
    ASSERT_TRUE(waitUntil([&] { return shown().isEmpty(); }));
    EXPECT_TRUE(bloc->heldItems().isEmpty());
    EXPECT_TRUE(onService("cv-wa-0002").isEmpty());
    EXPECT_FALSE(bloc->errorMessageStream().valueOrNull().value_or(std::nullopt));
}

}  // namespace
