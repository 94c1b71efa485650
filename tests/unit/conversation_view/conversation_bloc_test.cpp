#include "conversation_view_fakes.h"

#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/manual_timer.h"
#include "support/own_data_folder.h"
#include "data/repositories_impl/message_repository_ls_impl.h"
#include "ui/message/conversation/conversation_bloc.h"
#include "utils/q_file_picker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Messages = MessageRepository::Messages;

const StringsBase& texts()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

const QDateTime kNow(QDate(2024, 6, 3), QTime(14, 0));

// A small PDF "quote.pdf" in `dir`; empty when it cannot be written.
QString quotePdf(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("quote.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("%PDF-1.4") != 8) return QString();
    return path;
}

// One open conversation's controller over repositories that wait for the
// test, at a fixed "now".
class ConversationBloCTest : public ::testing::Test {
protected:
    CallStartJournal journal;
    std::shared_ptr<ConversationRepository> repo = std::make_shared<ConversationRepository>();
    std::shared_ptr<FavouriteCallRepository> calls = std::make_shared<FavouriteCallRepository>(journal);
    std::shared_ptr<FakeMercureRTManager> mercure = std::make_shared<FakeMercureRTManager>();
    std::shared_ptr<JournalConfigsRepository> configs = std::make_shared<JournalConfigsRepository>(journal);
    std::shared_ptr<FakeAccessManager> roles = std::make_shared<FakeAccessManager>();
    std::shared_ptr<FixedContactUtils> contacts = std::make_shared<FixedContactUtils>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList clipboard;
    std::shared_ptr<ConversationBloC> bloc = std::make_shared<ConversationBloC>(
        repo, std::make_shared<SilentLogger>(), calls, mercure, configs,
        std::make_shared<JournalDisaCallManager>(journal), roles, contacts,
        std::make_shared<JournalPermissions>(journal), [this] { return std::make_unique<ManualOneShotTimer>(clock); },
        [this](const QString& text) { clipboard << text; }, [] { return kNow; });

    QStringList errors;
    int ends = 0;
    std::vector<bool> paging;
    std::vector<Subscription> subscriptions;

    ConversationBloCTest()
    {
        subscriptions.push_back(bloc->errorMessageStream().listen([this](const std::optional<QString>& text) {
            if (text) errors << *text;
        }));
        subscriptions.push_back(bloc->endOfConversationStream().listen([this](const bool&) { ++ends; }));
        subscriptions.push_back(bloc->paginationLoadingStream().listen([this](const bool& on) { paging.push_back(on); }));
    }
    ~ConversationBloCTest() override { bloc->dispose(); }

    QStringList shown() const
    {
        QStringList out;
        for (const MessageItem& item : bloc->listMessageStream().value())
            out << item.message.id.value_or(QStringLiteral("?"));
        return out;
    }
    QString statusOf(const QString& id) const
    {
        for (const MessageItem& item : bloc->listMessageStream().value())
            if (item.message.id == id) return item.message.status.value_or(QString());
        return QStringLiteral("(absent)");
    }
    // An open conversation "cv-1" whose newest page is `messages`, with the
    // favourite number known.
    void openWith(const Messages& messages)
    {
        bloc->setConversationUuid(QStringLiteral("cv-1"));
        bloc->loadDefaultDestination();
        bloc->getConversationMessages();
        repo->answerLoad(messages);
    }
};

// ---- the rows ------------------------------------------------------------------

TEST(MessageItemTest, DayHeadersGroupStartsAndLabelsFromDatesAndDirections)
{
    const QDateTime today = kNow;
    const QDateTime yesterday = kNow.addDays(-1);
    const QDateTime lastYear(QDate(2023, 12, 31), QTime(23, 59));
    struct Entry {
        QDateTime date;
        std::optional<QString> direction;
    };
    struct Row {
        bool header;
        bool starts;
        QString label;
    };
    struct Case {
        const char* what;
        std::vector<Entry> oldestFirst;
        std::vector<Row> expected;  // oldest first
    };
    const QString in = QStringLiteral("inbound"), out = QStringLiteral("outbound");
    const QString todayLabel = texts().today();
    const std::vector<Case> cases = {
        {"only today: no header at all", {{today.addSecs(-60), in}, {today, in}},
         {{false, true, todayLabel}, {false, false, todayLabel}}},
        {"yesterday, then today",
         {{yesterday, in}, {today.addSecs(-120), out}, {today, out}},
         {{true, true, QStringLiteral("Jun 02, 2024")}, {true, true, todayLabel}, {false, false, todayLabel}}},
        {"a change of side starts a run", {{today.addSecs(-120), in}, {today.addSecs(-60), out}, {today, in}},
         {{false, true, todayLabel}, {false, true, todayLabel}, {false, true, todayLabel}}},
        {"an older year", {{lastYear, out}}, {{true, true, QStringLiteral("Dec 31, 2023")}}},
        {"without a direction: inbound", {{today.addSecs(-120), in}, {today.addSecs(-60), std::nullopt}, {today, out}},
         {{false, true, todayLabel}, {false, false, todayLabel}, {false, true, todayLabel}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages newestFirst;
        int n = 0;
        for (const Entry& e : c.oldestFirst)
            newestFirst.prepend(conversationMessage(QStringLiteral("m%1").arg(n++), e.date, e.direction));
        const QList<MessageItem> items = MessageItem::build(newestFirst, kNow);
        ASSERT_EQ(items.size(), qsizetype(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const MessageItem& item = items.at(qsizetype(c.expected.size() - 1 - i));
            SCOPED_TRACE(i);
            EXPECT_EQ(item.showDateHeader, c.expected[i].header);
            EXPECT_EQ(item.startsGroup, c.expected[i].starts);
            EXPECT_EQ(item.dateLabel(nullptr, kNow), c.expected[i].label);
        }
    }
    EXPECT_FALSE(MessageItem{conversationMessage("x", kNow, std::nullopt)}.isSender());
    EXPECT_TRUE(MessageItem{conversationMessage("x", kNow, QStringLiteral("outbound"))}.isSender());
}

TEST_F(ConversationBloCTest, AMessageWithoutADirectionDoesNotBlankTheConversation)
{
    Messages messages = conversationMessages(QStringLiteral("m"), 3);
    messages[1].direction.reset();
    openWith(messages);
    EXPECT_EQ(shown(), (QStringList{"m1", "m2", "m3"}));
    EXPECT_TRUE(errors.isEmpty());
}

// ---- loading and paging ----------------------------------------------------------

TEST_F(ConversationBloCTest, OlderPagesUseTheOldestAsCursorAndAddNoMessageTwice)
{
    openWith(conversationMessages(QStringLiteral("m"), 3));
    EXPECT_EQ(paging, (std::vector<bool>{true, false}));
    ASSERT_TRUE(repo->loads.empty());

    // Two older pages asked at once: the second overlaps the first.
    bloc->getConversationMessages();
    bloc->getConversationMessages();
    ASSERT_EQ(repo->loads.size(), 2u);
    EXPECT_EQ(repo->loads[0].query.lastMessageUuid, QStringLiteral("m3"));
    EXPECT_EQ(repo->loads[0].query.lastMessageDate, conversationMessages(QStringLiteral("m"), 3).last().createdAt);
    EXPECT_FALSE(repo->loads[0].query.fromCache);
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 3, 3));  // m3 again, m4, m5
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 3, 4));  // m4, m5 again, m6
    EXPECT_EQ(shown(), (QStringList{"m1", "m2", "m3", "m4", "m5", "m6"}));
    EXPECT_EQ(ends, 0);

    // Nothing older: "End of conversation", each time.
    for (int i = 1; i <= 2; ++i) {
        bloc->getConversationMessages();
        EXPECT_EQ(repo->loads.front().query.lastMessageUuid, QStringLiteral("m6"));
        repo->answerLoad(conversationMessages(QStringLiteral("m"), 2, 5));
        EXPECT_EQ(ends, i);
    }
    EXPECT_EQ(shown().size(), 6);
    EXPECT_EQ(paging.back(), false);
}

TEST_F(ConversationBloCTest, ARefreshKeepsTheNewestFiftyAndAnErrorKeepsTheList)
{
    openWith(conversationMessages(QStringLiteral("m"), 3));
    bloc->getConversationMessages();
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 2, 4));
    bloc->refreshConversation();
    EXPECT_FALSE(repo->loads.front().query.lastMessageUuid);
    repo->answerLoad(conversationMessages(QStringLiteral("n"), 2));
    EXPECT_EQ(shown(), (QStringList{"n1", "n2"})) << "older pages are dropped";

    bloc->refreshConversation();
    repo->answerLoad(Result<Messages>::error(AppError(QStringLiteral("service down"))));
    EXPECT_EQ(shown(), (QStringList{"n1", "n2"}));
    EXPECT_EQ(errors, QStringList{"service down"});
}

TEST_F(ConversationBloCTest, AConversationIsCreatedOnTheFirstLoadAndNotWithoutADefaultNumber)
{
    bloc->setExternalName(QStringLiteral("Ann"));
    bloc->setExternalPhoneNumber(QStringLiteral("(212) 555-0142"));
    bloc->getConversationMessages();
    EXPECT_EQ(repo->created, QStringList{"Ann|+12125550142|dest-1"});
    ASSERT_EQ(repo->loads.size(), 1u);
    EXPECT_EQ(repo->loads.front().conversationId, QStringLiteral("cv-new"));
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 1));
    EXPECT_EQ(bloc->conversationUuid(), QStringLiteral("cv-new"));

    // Without a default message number nothing is created or loaded.
    auto other = std::make_shared<ConversationBloC>(repo, std::make_shared<SilentLogger>(), calls, mercure, configs,
                                                    nullptr, roles, contacts, nullptr);
    QStringList otherErrors;
    Subscription s = other->errorMessageStream().listen([&](const std::optional<QString>& t) {
        if (t) otherErrors << *t;
    });
    calls->favourite = Result<std::optional<Destination>>::success(std::nullopt);
    other->getConversationMessages();
    EXPECT_EQ(repo->created.size(), 1);
    EXPECT_TRUE(repo->loads.empty());
    EXPECT_EQ(otherErrors, QStringList{texts().internalServerError()});
    EXPECT_EQ(other->paginationLoadingStream().value(), false);
    other->dispose();
}

TEST_F(ConversationBloCTest, OnlyRealTimeEventsOfThisConversationReloadItAndMarkItChanged)
{
    bloc->setExternalPhoneNumber(QStringLiteral("(305) 555-0142"));
    openWith(conversationMessages(QStringLiteral("m"), 2));
    bloc->initRTSubscriptions();
    ASSERT_EQ(mercure->conversation.size(), 1u);
    struct Case {
        const char* what;
        const char* data;
        bool reloads;
    };
    const Case cases[] = {
        {"no message named", "{}", false},
        {"the message \"none\"", "{\"messageUuid\":\"none\"}", false},
        {"not JSON", "not json", false},
        {"a null message", "{\"messageUuid\":null}", false},
        {"another conversation's thread event",
         "{\"messageUuid\":\"x-9\",\"eventData\":{\"id\":\"cv-2\",\"externalPhoneNumber\":\"+13055550142\"}}", false},
        {"another number's message", "{\"messageUuid\":\"x-9\",\"messageDirection\":\"inbound\","
                                     "\"messageFrom\":\"+12125550100\",\"messageTo\":\"+13055550100\"}", false},
        {"a message without a conversation or number", "{\"messageUuid\":\"x-9\"}", false},
        {"this conversation's thread event",
         "{\"messageUuid\":\"x-9\",\"eventData\":{\"id\":\"cv-1\",\"externalPhoneNumber\":\"+12125550100\"}}", true},
        {"a message naming this conversation", "{\"messageUuid\":\"x-9\",\"conversationUuid\":\"cv-1\"}", true},
        {"a message from this number", "{\"messageUuid\":\"x-9\",\"messageDirection\":\"inbound\","
                                       "\"messageFrom\":\"3055550142\",\"messageTo\":\"+13055550100\"}", true},
        {"a message sent to this number", "{\"messageUuid\":\"x-9\",\"messageDirection\":\"outbound\","
                                          "\"messageFrom\":\"+13055550100\",\"messageTo\":\"+1 305 555 0142\"}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mercure->deliver({QString(), QStringLiteral("message"), QString::fromLatin1(c.data), 0});
        ASSERT_EQ(repo->loads.size(), c.reloads ? 1u : 0u);
        if (!c.reloads) continue;
        EXPECT_FALSE(repo->loads.front().query.lastMessageUuid);
        repo->answerLoad(conversationMessages(QStringLiteral("m"), 2));
    }
    EXPECT_TRUE(bloc->changed());
    // Another conversation open at the same time keeps listening after this one closes.
    const auto otherOpen = mercure->subscribeConversation([](const RealTimeEvent&) {});
    bloc->dispose();
    ASSERT_EQ(mercure->conversation.size(), 1u);
    EXPECT_EQ(mercure->conversation.begin()->first, otherOpen);
}

TEST_F(ConversationBloCTest, AnEventForAnotherConversationNeitherReloadsNorMarksThisOne)
{
    openWith(conversationMessages(QStringLiteral("m"), 2));
    bloc->initRTSubscriptions();
    mercure->deliver({QString(), QStringLiteral("message"),
                      QStringLiteral("{\"messageUuid\":\"x-9\",\"eventData\":{\"id\":\"cv-2\"}}"), 0});
    EXPECT_TRUE(repo->loads.empty());
    EXPECT_FALSE(bloc->changed());
}

TEST_F(ConversationBloCTest, ReloadsAreMergedOneOnItsWayAndOneAfterIt)
{
    openWith(conversationMessages(QStringLiteral("m"), 2));
    bloc->initRTSubscriptions();
    const QString event = QStringLiteral("{\"messageUuid\":\"x\",\"conversationUuid\":\"cv-1\"}");
    int done = 0;
    bloc->refreshConversation([&] { ++done; });
    for (int i = 0; i < 4; ++i) mercure->deliver({QString(), QStringLiteral("message"), event, 0});
    bloc->refreshConversation([&] { ++done; });
    ASSERT_EQ(repo->loads.size(), 1u) << "one on its way";
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 3));
    EXPECT_EQ(done, 1);
    ASSERT_EQ(repo->loads.size(), 1u) << "one more covers every ask meanwhile";
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 4));
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(repo->loads.empty());
    EXPECT_EQ(shown().size(), 4);
    // Idle again: the next ask loads at once.
    bloc->refreshConversation();
    EXPECT_EQ(repo->loads.size(), 1u);
}

TEST_F(ConversationBloCTest, AReloadKeepsTheOlderPagesShown)
{
    // m1..m50, then an older page m51..m60.
    openWith(conversationMessages(QStringLiteral("m"), ConversationBloC::kPageSize));
    bloc->getConversationMessages();
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 10, 51));
    ASSERT_EQ(shown().size(), 60);
    // A new message: the newest 50 are n1 and m1..m49.
    Messages newest = conversationMessages(QStringLiteral("m"), 49);
    newest.prepend(conversationMessage(QStringLiteral("n1"), QDateTime(QDate(2024, 6, 3), QTime(12, 5))));
    bloc->refreshConversation();
    repo->answerLoad(newest);
    QStringList expected{"n1"};
    for (int n = 1; n <= 60; ++n) expected << QStringLiteral("m%1").arg(n);
    EXPECT_EQ(shown(), expected);
    // The next older page still follows the oldest shown.
    bloc->getConversationMessages();
    EXPECT_EQ(repo->loads.front().query.lastMessageUuid, QStringLiteral("m60"));
    repo->answerLoad(Messages());

    // More new messages than a page: the newest page no longer reaches the
    // older ones, which go (they would leave a gap).
    bloc->refreshConversation();
    repo->answerLoad(conversationMessages(QStringLiteral("p"), ConversationBloC::kPageSize));
    QStringList newestOnly;
    for (int n = 1; n <= ConversationBloC::kPageSize; ++n) newestOnly << QStringLiteral("p%1").arg(n);
    EXPECT_EQ(shown(), newestOnly);
}

TEST_F(ConversationBloCTest, TheFavouriteNumberIsAskedOnceWhenAConversationOpens)
{
    // The opening of a conversation started from a number: the screen's
    // first asks, then the creation of the conversation on the first load.
    bloc->setExternalPhoneNumber(QStringLiteral("(212) 555-0142"));
    bloc->loadDefaultDestination();
    std::optional<Destination> known;
    bloc->loadDefaultDestination([&](std::optional<Destination> d) { known = d; });
    bloc->getConversationMessages();
    EXPECT_EQ(calls->favouriteReads, 1);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->destinationUuid, QStringLiteral("dest-1"));
    EXPECT_EQ(repo->created, QStringList{"|+12125550142|dest-1"});
    EXPECT_EQ(bloc->favoriteDestinationNumberUuid(), QStringLiteral("dest-1"));

    // A failed answer is asked again the next time.
    auto other = std::make_shared<ConversationBloC>(repo, std::make_shared<SilentLogger>(), calls, mercure, configs,
                                                    nullptr, roles, contacts, nullptr);
    calls->favourite = Result<std::optional<Destination>>::error(AppError(QStringLiteral("down")));
    other->loadDefaultDestination();
    other->loadDefaultDestination();
    EXPECT_EQ(calls->favouriteReads, 3);
    other->dispose();
}

// ---- sending ---------------------------------------------------------------------

TEST_F(ConversationBloCTest, SendChecksOfCampaignProviderAndTimeOutByChannel)
{
    const auto status = [](const char* provider, bool authenticated) {
        return QJsonObject{{"provider", provider}, {"authenticated", authenticated}};
    };
    const auto timeout = [](const char* provider, bool reached, bool stopped) {
        return QJsonObject{{"provider", provider}, {"isTimeOutReached", reached}, {"isOPTStoped", stopped}};
    };
    struct Case {
        const char* what;
        bool canSend;
        QList<QJsonObject> auth;
        QList<QJsonObject> timeouts;
        const char* channel;
        QString refusal;  // empty: sent
    };
    const std::vector<Case> cases = {
        {"campaign not approved, sms", false, {}, {}, "sms", texts().cannotSendMessages()},
        {"campaign not approved, whatsapp", false, {}, {}, "whatsapp", {}},
        {"whatsapp not signed in", true, {status("whatsapp", false)}, {}, "whatsapp",
         texts().providerNotConfigured(QStringLiteral("WhatsApp"))},
        {"messenger not signed in", true, {status("facebook_messenger", false)}, {}, "facebook",
         texts().providerNotConfigured(QStringLiteral("Facebook Messenger"))},
        {"sms never asks the sign-in", true, {status("none", false)}, {}, "sms", {}},
        {"instagram signed in", true, {status("instagram", true)}, {}, "instagram", {}},
        {"messenger timed out: named by the channel", true, {}, {timeout("facebook_messenger", true, false)},
         "facebook", texts().providerTimeout(QStringLiteral("Facebook Messenger"))},
        {"whatsapp timed out", true, {}, {timeout("whatsapp", true, false)}, "whatsapp",
         texts().providerTimeout(QStringLiteral("WhatsApp"))},
        {"whatsapp opted out", true, {}, {timeout("whatsapp", false, true)}, "whatsapp",
         texts().providerTimeout(QStringLiteral("WhatsApp"))},
        {"another provider's time-out", true, {}, {timeout("instagram", true, true)}, "whatsapp", {}},
        {"sms checks the provider none", true, {}, {timeout("none", true, false)}, "sms",
         texts().providerTimeout(QStringLiteral("SMS"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = std::make_shared<ConversationRepository>();
        r->campaign = Result<QJsonObject>::success(QJsonObject{{"can_send_messages", c.canSend}});
        r->auth = Result<QList<QJsonObject>>::success(c.auth);
        r->timeouts = Result<QList<QJsonObject>>::success(c.timeouts);
        ConversationBloC b(r, std::make_shared<SilentLogger>(), calls, mercure, configs, nullptr, roles, contacts,
                           nullptr);
        QStringList seen;
        Subscription s = b.errorMessageStream().listen([&](const std::optional<QString>& t) {
            if (t) seen << *t;
        });
        b.setConversationUuid(QStringLiteral("cv-1"));
        b.loadDefaultDestination();
        b.checkCampaignApprovalStatus();
        b.checkProviderAuthStatus();
        b.checkProviderTimeOut({QStringLiteral("bandwidth"), QStringLiteral("whatsapp")});
        EXPECT_EQ(r->timeoutAsks, QList<QStringList>{QStringList{"whatsapp"}}) << "bandwidth is never asked";
        // The message is shown either way: refused, its row says it failed
        // and why, nothing goes out and nothing else is said.
        EXPECT_TRUE(b.sendNewSms(QString::fromLatin1(c.channel), QString(), QStringLiteral("Hi")));
        EXPECT_EQ(r->sends.size(), c.refusal.isEmpty() ? 1u : 0u);
        EXPECT_EQ(seen, QStringList());
        ASSERT_EQ(b.listMessageStream().value().size(), 1);
        const MessageItem row = b.listMessageStream().value().first();
        EXPECT_EQ(row.message.messageText, QStringLiteral("Hi"));
        EXPECT_EQ(row.message.status, c.refusal.isEmpty() ? QStringLiteral("local_sending") : QStringLiteral("failed"));
        EXPECT_EQ(row.sendError, c.refusal);
        if (!c.refusal.isEmpty()) {
            // Sent again while the check still refuses: refused again, on its row.
            EXPECT_TRUE(b.canRetry(*row.message.id));
            b.retrySend(*row.message.id);
            EXPECT_TRUE(r->sends.empty());
            EXPECT_EQ(b.listMessageStream().value().first().message.status, QStringLiteral("failed"));
            EXPECT_EQ(b.listMessageStream().value().first().sendError, c.refusal);
            EXPECT_EQ(seen, QStringList());
        }
        b.dispose();
    }
}

// A message sent while the time-out check is on its way shows at once and
// waits for the answer: refused when it says so, sent when it says nothing
// against the channel or fails; a screen closed meanwhile sends it with what
// it knows.
TEST_F(ConversationBloCTest, ASendWaitsForTheChecksOnTheirWay)
{
    const QJsonObject timedOut{{"provider", "whatsapp"}, {"isTimeOutReached", true}, {"isOPTStoped", false}};
    enum class Then { timedOut, nothingAgainst, checkFailed, closed };
    struct Case {
        const char* what;
        Then then;
        bool sent;
    };
    const Case cases[] = {
        {"the check says it timed out", Then::timedOut, false},
        {"the check says nothing against it", Then::nothingAgainst, true},
        {"the check fails", Then::checkFailed, true},
        {"the screen closes before the answer", Then::closed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = std::make_shared<ConversationRepository>();
        r->holdTimeouts = true;
        auto b = std::make_shared<ConversationBloC>(r, std::make_shared<SilentLogger>(), calls, mercure, configs,
                                                    nullptr, roles, contacts, nullptr);
        b->setConversationUuid(QStringLiteral("cv-1"));
        b->loadDefaultDestination();
        b->checkProviderTimeOut({QStringLiteral("whatsapp")});
        ASSERT_TRUE(b->sendNewSms(QStringLiteral("whatsapp"), QString(), QStringLiteral("Early")));
        ASSERT_EQ(b->listMessageStream().value().size(), 1);
        EXPECT_EQ(b->listMessageStream().value().first().message.status, QStringLiteral("local_sending"));
        EXPECT_TRUE(r->sends.empty()) << "not before the check answered";
        switch (c.then) {
        case Then::timedOut: r->heldTimeouts.front()(Result<MessageRepository::Objects>::success({timedOut})); break;
        case Then::nothingAgainst: r->heldTimeouts.front()(Result<MessageRepository::Objects>::success({})); break;
        case Then::checkFailed: r->heldTimeouts.front()(Result<MessageRepository::Objects>::error(AppError(QStringLiteral("no")))); break;
        case Then::closed: b->dispose(); break;
        }
        EXPECT_EQ(r->sends.size(), c.sent ? 1u : 0u);
        if (c.then != Then::closed) {
            const MessageItem row = b->listMessageStream().value().first();
            EXPECT_EQ(row.message.status, c.sent ? QStringLiteral("local_sending") : QStringLiteral("failed"));
            EXPECT_EQ(row.sendError, c.sent ? QString() : texts().providerTimeout(QStringLiteral("WhatsApp")));
        }
        b->dispose();
    }
}

TEST_F(ConversationBloCTest, ASendShowsTheLocalCopyAtOnceThenMarksItSent)
{
    openWith(conversationMessages(QStringLiteral("m"), 2));
    EXPECT_TRUE(bloc->sendNewSms(QStringLiteral("sms"), QStringLiteral("contact-7"), QStringLiteral("Hello")));
    EXPECT_EQ(shown(), (QStringList{"local-1", "m1", "m2"}));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("local_sending"));
    EXPECT_TRUE(bloc->changed());
    EXPECT_TRUE(journal.steps.contains(QStringLiteral("count contact-7")));
    ASSERT_EQ(repo->sends.size(), 1u);
    EXPECT_EQ(repo->sends.front().messageUuid, QStringLiteral("local-1"));
    EXPECT_EQ(repo->sends.front().conversationUuid, QStringLiteral("cv-1"));
    EXPECT_EQ(repo->sends.front().localNumberUuid, QStringLiteral("dest-1"));
    EXPECT_EQ(bloc->isLoadingStream().value(), false);
    repo->answerSend(Result<std::optional<QString>>::success(QStringLiteral("srv-1")));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("sent"));
    EXPECT_TRUE(errors.isEmpty());

    // An empty contact id counts nothing.
    bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("Again"));
    EXPECT_EQ(journal.steps.filter(QStringLiteral("count")).size(), 1);
}

TEST_F(ConversationBloCTest, WithoutAConversationOrADefaultNumberNothingIsSentAndTheUserIsTold)
{
    // No conversation: nothing to send to.
    bloc->loadDefaultDestination();
    EXPECT_FALSE(bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("Hi")));
    EXPECT_EQ(errors, QStringList{texts().internalServerError()});
    // No default message number.
    auto other = std::make_shared<ConversationBloC>(repo, std::make_shared<SilentLogger>(), calls, mercure, configs,
                                                    nullptr, roles, contacts, nullptr);
    QStringList seen;
    Subscription s = other->errorMessageStream().listen([&](const std::optional<QString>& t) {
        if (t) seen << *t;
    });
    other->setConversationUuid(QStringLiteral("cv-1"));
    EXPECT_FALSE(other->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("Hi")));
    EXPECT_EQ(seen, QStringList{texts().noMessageNumber()});
    EXPECT_EQ(repo->localCopies, 0);
    other->dispose();
}

TEST_F(ConversationBloCTest, AFailedUploadMarksTheCopyFailedAndKeepsIt)
{
    QTemporaryDir dir;
    const QString pdf = quotePdf(dir);
    ASSERT_FALSE(pdf.isEmpty());
    openWith(conversationMessages(QStringLiteral("m"), 1));
    bloc->attachFile(pdf);
    ASSERT_TRUE(bloc->selectAttach());
    ASSERT_TRUE(bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("Quote")));
    EXPECT_FALSE(bloc->selectAttach()) << "the pending list is emptied";
    ASSERT_EQ(repo->sends.front().files, QStringList{pdf});
    // The repository answers the upload's failure: nothing was posted.
    repo->answerSend(Result<std::optional<QString>>::error(AppError(QStringLiteral("upload failed"))));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("failed"));
    EXPECT_TRUE(errors.isEmpty()) << "the failed mark says it";
    ASSERT_TRUE(bloc->messages().first().medias);
    EXPECT_EQ(bloc->messages().first().medias->size(), 1);

    // A reload that does not hold it keeps the failed copy where it was.
    bloc->refreshConversation();
    Messages fresh = conversationMessages(QStringLiteral("m"), 1);
    fresh.prepend(conversationMessage(QStringLiteral("m0"), repo->localTime.addSecs(60)));
    repo->answerLoad(fresh);
    EXPECT_EQ(shown(), (QStringList{"m0", "local-1", "m1"}));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("failed"));
}

TEST_F(ConversationBloCTest, AFailedSendSaysWhyOnItsRowAndIsSentAgainOnRetry)
{
    QTemporaryDir dir;
    const QString pdf = quotePdf(dir);
    ASSERT_FALSE(pdf.isEmpty());
    const auto rowOf = [this](const QString& id) {
        for (const MessageItem& item : bloc->listMessageStream().value())
            if (item.message.id == id) return item;
        return MessageItem();
    };
    struct Case {
        const char* what;
        AppError error;
        QString said;
    };
    const Case cases[] = {
        {"the service's reason", AppError(QStringLiteral("The file is too large")), QStringLiteral("The file is too large")},
        {"a refusal without words", AppError::of(ServerException(ServerException::kUnauthorizedUnrecovered, QString())),
         texts().internalServerError()},
        {"no connection", AppError::of(SocketException(QStringLiteral("Connection refused"))), texts().notNetworkConnect()},
    };
    openWith(conversationMessages(QStringLiteral("m"), 1));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QStringLiteral("local-%1").arg(++n);
        bloc->attachFile(pdf);
        ASSERT_TRUE(bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("Quote")));
        EXPECT_TRUE(rowOf(id).sendError.isEmpty()) << "nothing said while it is on its way";
        repo->answerSend(Result<std::optional<QString>>::error(c.error));
        EXPECT_EQ(rowOf(id).message.status, QStringLiteral("failed"));
        EXPECT_EQ(rowOf(id).sendError, c.said);
        EXPECT_TRUE(bloc->canRetry(id));
        EXPECT_TRUE(errors.isEmpty()) << "said on its row, once";

        // Retry: the same message goes again, with its attachment.
        bloc->retrySend(id);
        EXPECT_EQ(rowOf(id).message.status, QStringLiteral("local_sending"));
        EXPECT_TRUE(rowOf(id).sendError.isEmpty());
        ASSERT_EQ(repo->sends.size(), 1u);
        EXPECT_EQ(repo->sends.front().messageUuid, id);
        EXPECT_EQ(repo->sends.front().text, QStringLiteral("Quote"));
        EXPECT_EQ(repo->sends.front().channel, QStringLiteral("sms"));
        EXPECT_EQ(repo->sends.front().files, QStringList{pdf});
        repo->answerSend(Result<std::optional<QString>>::success(QStringLiteral("srv")));
        EXPECT_EQ(rowOf(id).message.status, QStringLiteral("sent"));
        EXPECT_FALSE(bloc->canRetry(id));
        // A sent message is not sent again.
        bloc->retrySend(id);
        EXPECT_TRUE(repo->sends.empty());
    }
}

TEST_F(ConversationBloCTest, APendingCopySurvivesAReloadUntilTheServiceHoldsIt)
{
    openWith(conversationMessages(QStringLiteral("m"), 2));
    bloc->sendNewSms(QStringLiteral("whatsapp"), QString(), QStringLiteral("On its way"));
    // A real-time reload arrives before the send's answer.
    bloc->refreshConversation();
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 2));
    EXPECT_EQ(shown(), (QStringList{"local-1", "m1", "m2"}));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("local_sending"));
    repo->answerSend(Result<std::optional<QString>>::success(QStringLiteral("srv")));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("sent"));

    // The service's copy (same id) takes its place.
    Messages withIt = conversationMessages(QStringLiteral("m"), 2);
    Message served = conversationMessage(QStringLiteral("local-1"), repo->localTime, QStringLiteral("outbound"));
    served.status = QStringLiteral("delivered");
    withIt.prepend(served);
    bloc->refreshConversation();
    repo->answerLoad(withIt);
    EXPECT_EQ(shown(), (QStringList{"local-1", "m1", "m2"}));
    EXPECT_EQ(statusOf("local-1"), QStringLiteral("delivered"));
    // Once sent, a reload without it no longer keeps a copy.
    bloc->refreshConversation();
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 2));
    EXPECT_EQ(shown(), (QStringList{"m1", "m2"}));
}

TEST_F(ConversationBloCTest, ARefusedLocalCopyShowsItsErrorAndKeepsTheAttachments)
{
    openWith(conversationMessages(QStringLiteral("m"), 1));
    repo->localFails = true;
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("a.doc"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("doc");
    f.close();
    bloc->attachFile(doc);
    EXPECT_FALSE(bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("x")));
    EXPECT_EQ(errors, QStringList{"no texting role"});
    EXPECT_TRUE(bloc->selectAttach());
    EXPECT_TRUE(repo->sends.empty());
    EXPECT_FALSE(bloc->changed());
}

// ---- attachments -------------------------------------------------------------------

TEST_F(ConversationBloCTest, AttachmentsAreCheckedByKindSizeAndCount)
{
    QTemporaryDir dir;
    const auto make = [&](const char* name, qint64 bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(bytes), 'x'));
        return path;
    };
    const auto photo = [&](const char* name) {
        // A picture of about 3 MB once written without compression.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QImage image(1000, 800, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13) % 256, (x ^ y) % 256));
        EXPECT_TRUE(image.save(path, "PNG", 0));
        return path;
    };
    const auto headed = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // A small picture written as `format` under `name`.
    const auto small = [&](const char* name, const char* format) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, format));
        return path;
    };
    const auto folder = [&](const char* name) {
        EXPECT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));
        return dir.filePath(QString::fromLatin1(name));
    };
    struct Case {
        const char* what;
        QString path;
        int pendingBefore;
        QString refusal;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"a small pdf", make("small.pdf", 1000), 0, {}},
        {"a pdf of exactly 2 MiB", make("edge.pdf", 2097152), 0, {}},
        {"a pdf over 2 MiB", make("big.pdf", 3000000), 0, texts().fileSizeExceeds()},
        {"an mp3 over 2 MiB", make("song.MP3", 2097153), 0, texts().fileSizeExceeds()},
        {"a large photo is prepared, not refused", photo("big.png"), 0, {}},
        {"an empty picture", make("empty.png", 0), 0, texts().fileEmpty()},
        {"an empty document", make("empty.pdf", 0), 0, texts().fileEmpty()},
        {"a text named as a picture", make("notes.png", 100), 0, texts().fileNotPicture()},
        {"a PNG header over nothing", headed("broken.jpg", QByteArrayLiteral("\x89PNG\r\n\x1a\nnot a picture")), 0,
         texts().fileNotPicture()},
        {"a JPEG named .png is a picture", small("photo.png", "JPEG"), 0, {}},
        {"a PNG named .JPEG is a picture", small("photo.JPEG", "PNG"), 0, {}},
        {"the sixth attachment", make("six.pdf", 10), 5, texts().maxAttachments()},
        {"the fifth attachment", make("five.pdf", 10), 4, {}},
    };
    const QString filler = make("filler.doc", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        bloc->deleteAttach();
        for (int i = 0; i < c.pendingBefore; ++i) bloc->attachFile(filler);
        ASSERT_EQ(bloc->attachedFilesStream().value().size(), c.pendingBefore);
        QFilePicker::setDialog([&c](QWidget*, const QString&) { return c.path; });
        bloc->pickFile();
        EXPECT_EQ(errors, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(bloc->attachedFilesStream().value().size(), c.pendingBefore + (c.refusal.isEmpty() ? 1 : 0));
    }
    // What the dialog does not give but a kept draft may name: a folder, a
    // file gone since it was picked.
    for (const QString& path : {folder("album.png"), dir.filePath(QStringLiteral("gone.pdf"))}) {
        SCOPED_TRACE(path.toStdString());
        errors.clear();
        bloc->deleteAttach();
        bloc->attachFile(path);
        EXPECT_EQ(errors, QStringList{texts().fileUnreadable()});
        EXPECT_FALSE(bloc->selectAttach());
    }
    // A cancelled dialog adds nothing and says nothing.
    errors.clear();
    bloc->deleteAttach();
    QFilePicker::setDialog([](QWidget*, const QString&) { return QString(); });
    bloc->pickFile();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(bloc->selectAttach());
    QFilePicker::setDialog({});

    // Removing one entry keeps the others in their order.
    const QString a = make("a.pdf", 1), b = make("b.pdf", 1), c = make("c.pdf", 1);
    for (const QString& p : {a, b, c}) bloc->attachFile(p);
    bloc->removeAttach(FileSelectedModel(b));
    QStringList left;
    for (const FileSelectedModel& m : bloc->attachedFilesStream().value()) left << m.path;
    EXPECT_EQ(left, (QStringList{a, c}));
}

// A picture over the size limit is sent as a prepared copy. Two pictures of
// one name from two folders, picked in two conversations or both in one
// message, each go out as their own bytes; no copy outlives its use.
class PreparedPictureTest : public ConversationBloCTest {
protected:
    // "IMG_0001.png" of one colour, over the limit of a message attachment.
    QString picture(const QTemporaryDir& folder, QColor colour) const
    {
        return largePicture(folder.filePath(QStringLiteral("IMG_0001.png")), colour);
    }
    // The picture's mean colour.
    static QColor colourOf(const QString& path)
    {
        const QImage image(path);
        return image.isNull() ? QColor() : image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    }
    static bool near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    }
    // Every file left in the prepared folder but the lock this process
    // holds while it runs.
    QStringList leftOver() const
    {
        QStringList out;
        QDirIterator it(data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral(".lock"))) out << path;
        }
        return out;
    }
    std::shared_ptr<ConversationBloC> another()
    {
        auto b = std::make_shared<ConversationBloC>(repo, std::make_shared<SilentLogger>(), calls, mercure, configs,
                                                    nullptr, roles, contacts, nullptr);
        b->setConversationUuid(QStringLiteral("cv-2"));
        b->loadDefaultDestination();
        b->getConversationMessages();
        repo->answerLoad(conversationMessages(QStringLiteral("n"), 1));
        return b;
    }
    // Answers the oldest send as sent; the id of its local copy.
    QString sendOk()
    {
        const QString id = repo->sends.front().messageUuid;
        repo->sends.front().answer(Result<std::optional<QString>>::success(QStringLiteral("srv")));
        repo->sends.pop_front();
        return id;
    }
    // A reload of `b` brings the service's copy of its local copy `id`, with
    // the attachment on the service.
    void serviceCopyArrives(ConversationBloC& b, const QString& id)
    {
        Message copy = conversationMessage(id, QDateTime(QDate(2024, 6, 3), QTime(15, 0)), QStringLiteral("outbound"));
        copy.medias = QList<Media>{Media{QStringLiteral("up-1"), QStringLiteral("image/jpeg"),
                                         QStringLiteral("https://files.example/up-1.jpeg"), false}};
        b.refreshConversation();
        repo->answerLoad(Messages{copy});
    }
    // The picture the newest local copy of `b` shows.
    static QString shownCopy(ConversationBloC& b)
    {
        for (const Message& message : b.messages())
            if (message.medias && !message.medias->isEmpty() && message.medias->first().isLocal)
                return message.medias->first().url;
        return QString();
    }

    OwnDataFolder data;
    QTemporaryDir first, second;
};

TEST_F(PreparedPictureTest, SameNamedPicturesEachSendTheirOwnBytesAndLeaveNoCopy)
{
    const QString red = picture(first, Qt::red);
    const QString blue = picture(second, Qt::blue);
    openWith(conversationMessages(QStringLiteral("m"), 1));
    auto other = another();

    // One in each conversation.
    bloc->attachFile(red);
    other->attachFile(blue);
    ASSERT_TRUE(bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("to the first")));
    ASSERT_TRUE(other->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("to the second")));
    ASSERT_EQ(repo->sends.size(), 2u);
    ASSERT_EQ(repo->sends[0].files.size(), 1);
    ASSERT_EQ(repo->sends[1].files.size(), 1);
    EXPECT_NE(repo->sends[0].files[0], red) << "the picture is sent as a smaller copy";
    EXPECT_TRUE(near(colourOf(repo->sends[0].files[0]), Qt::red)) << "the first conversation got another picture";
    EXPECT_TRUE(near(colourOf(repo->sends[1].files[0]), Qt::blue));
    sendOk();
    sendOk();

    // Both in one message.
    bloc->attachFile(red);
    bloc->attachFile(blue);
    ASSERT_TRUE(bloc->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("both")));
    ASSERT_EQ(repo->sends.front().files.size(), 2);
    EXPECT_TRUE(near(colourOf(repo->sends.front().files[0]), Qt::red));
    EXPECT_TRUE(near(colourOf(repo->sends.front().files[1]), Qt::blue));
    sendOk();

    // Once their screens close.
    bloc->dispose();
    other->dispose();
    EXPECT_EQ(leftOver(), QStringList());
    EXPECT_TRUE(QFileInfo::exists(red) && QFileInfo::exists(blue)) << "the user's own pictures stay";
}

// Each way a prepared copy stops being needed removes it; a sent message
// shows its picture from the copy until the service's copy takes its place,
// a failed send keeps it for another try until the screen closes, and a copy
// still being uploaded when the screen closes goes once the upload ends.
TEST_F(PreparedPictureTest, ACopyGoesWhenItIsNoLongerNeeded)
{
    const QString red = picture(first, Qt::red);
    openWith(conversationMessages(QStringLiteral("m"), 1));
    enum class Then { removed, cleared, sent, failedThenClosed, refusedThenClosed, closedWhileSending };
    struct Case {
        const char* what;
        Then then;
    };
    for (const Case& c : std::vector<Case>{{"removed from the strip", Then::removed},
                                           {"all attachments cleared", Then::cleared},
                                           {"sent, then the service's copy shown", Then::sent},
                                           {"a failed send, then the screen closes", Then::failedThenClosed},
                                           {"a send the channel refuses, then the screen closes", Then::refusedThenClosed},
                                           {"the screen closes while it is uploaded", Then::closedWhileSending}}) {
        SCOPED_TRACE(c.what);
        auto b = c.then == Then::removed || c.then == Then::cleared || c.then == Then::sent ? bloc : another();
        b->attachFile(red);
        const QString copy = b->attachedFilesStream().value().last().path;
        ASSERT_TRUE(QFileInfo::exists(copy));
        switch (c.then) {
        case Then::removed:
            b->removeAttach(FileSelectedModel(copy));
            break;
        case Then::cleared:
            b->deleteAttach();
            break;
        case Then::sent: {
            ASSERT_TRUE(b->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("x")));
            EXPECT_TRUE(QFileInfo::exists(copy)) << "read by the upload";
            const QString id = sendOk();
            EXPECT_EQ(shownCopy(*b), copy);
            EXPECT_TRUE(QFileInfo::exists(copy)) << "the sent message shows it";
            serviceCopyArrives(*b, id);
            EXPECT_EQ(shownCopy(*b), QString());
            break;
        }
        case Then::failedThenClosed:
            ASSERT_TRUE(b->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("x")));
            repo->sends.front().answer(Result<std::optional<QString>>::error(AppError(QStringLiteral("no"))));
            repo->sends.pop_front();
            EXPECT_TRUE(QFileInfo::exists(copy)) << "kept for another try";
            b->dispose();
            break;
        case Then::refusedThenClosed:
            repo->timeouts = Result<MessageRepository::Objects>::success(
                {QJsonObject{{"provider", "whatsapp"}, {"isTimeOutReached", true}, {"isOPTStoped", false}}});
            b->checkProviderTimeOut({QStringLiteral("whatsapp")});
            ASSERT_TRUE(b->sendNewSms(QStringLiteral("whatsapp"), QString(), QStringLiteral("x")));
            EXPECT_TRUE(repo->sends.empty());
            EXPECT_TRUE(b->attachedFilesStream().value().isEmpty()) << "it went with the message";
            EXPECT_TRUE(QFileInfo::exists(copy)) << "kept for another try";
            b->dispose();
            repo->timeouts = Result<MessageRepository::Objects>::success({});
            break;
        case Then::closedWhileSending:
            ASSERT_TRUE(b->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("x")));
            b->dispose();
            EXPECT_TRUE(QFileInfo::exists(copy)) << "still being uploaded";
            sendOk();
            break;
        }
        EXPECT_EQ(leftOver(), QStringList());
    }
}

// A picked picture kept in a conversation's draft outlives its screen: the
// draft holds its prepared copy until the message carrying it is sent.
TEST_F(PreparedPictureTest, ADraftKeepsItsPreparedCopyUntilItIsSent)
{
    const QString red = picture(first, Qt::red);
    auto b = another();
    b->restoreDraft();
    b->attachFile(red);
    const QString copy = b->attachedFilesStream().value().last().path;
    b->dispose();
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the draft still offers it";

    auto again = another();
    again->restoreDraft();
    ASSERT_EQ(again->attachedFilesStream().value().size(), 1);
    EXPECT_EQ(again->attachedFilesStream().value().first().path, copy);
    ASSERT_TRUE(again->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("x")));
    sendOk();
    again->dispose();
    EXPECT_EQ(leftOver(), QStringList());
}

// A sent picture stays shown from its prepared copy however often its tile
// is made again, until the service's copy is loaded, or the screen closes.
TEST_F(PreparedPictureTest, ASentPictureStaysShownUntilTheServicesCopyTakesItsPlace)
{
    const QString red = picture(first, Qt::red);
    openWith(conversationMessages(QStringLiteral("m"), 1));
    for (const bool reloaded : {true, false}) {
        SCOPED_TRACE(reloaded ? "the service's copy arrives" : "the screen closes");
        auto b = reloaded ? bloc : another();
        b->attachFile(red);
        const QString copy = b->attachedFilesStream().value().last().path;
        ASSERT_TRUE(b->sendNewSms(QStringLiteral("sms"), QString(), QStringLiteral("the storefront")));
        const QString id = sendOk();
        ASSERT_EQ(shownCopy(*b), copy);
        EXPECT_TRUE(near(colourOf(copy), Qt::red)) << "the sent message's picture can still be shown";
        if (reloaded) serviceCopyArrives(*b, id);
        else b->dispose();
        EXPECT_EQ(leftOver(), QStringList());
    }
}

// A draft belongs to the account and domain it was typed in, whether its
// screen kept it before the account or domain was left or closes only after.
// After a sign-out nothing of it comes back and its prepared copy goes; after
// a domain change it is hidden in the other domain and back, files and all,
// when the user returns; it goes at the sign-out after. The user's own files
// stay.
TEST_F(PreparedPictureTest, ADraftStaysWithItsAccountAndDomainWhateverOrderScreensCloseIn)
{
    enum class Leave { signOut, domainChange };
    struct Case {
        const char* name;
        bool byNumber;       // a conversation not created yet, kept under its number
        bool keptBeforeEnd;  // the screen kept the draft before the account or domain was left
        Leave leave;
    };
    const QString red = picture(first, Qt::red);
    const QString pdf = quotePdf(second);
    const QString typedText = QStringLiteral("demo's unsent words");
    for (const Case& c : {Case{"sign-out, by id, closed after", false, false, Leave::signOut},
                          Case{"sign-out, by id, kept before", false, true, Leave::signOut},
                          Case{"sign-out, by number, closed after", true, false, Leave::signOut},
                          Case{"sign-out, by number, kept before", true, true, Leave::signOut},
                          Case{"domain change, by id, closed after", false, false, Leave::domainChange},
                          Case{"domain change, by id, kept before", false, true, Leave::domainChange},
                          Case{"domain change, by number, closed after", true, false, Leave::domainChange},
                          Case{"domain change, by number, kept before", true, true, Leave::domainChange}}) {
        SCOPED_TRACE(c.name);
        // The real repository's drafts (nothing but the current domain is asked).
        // The real message repository reads the domain whose drafts it shows here.
        auto users = std::make_shared<DomainUserDao>(QStringLiteral("acme"));
        auto drafts = std::make_shared<MessageRepositoryLSImpl>(nullptr, users, nullptr, nullptr, nullptr, nullptr,
                                                                [] { return std::shared_ptr<AccessManager>(); });
        const auto screen = [&] {
            auto b = std::make_shared<ConversationBloC>(drafts, std::make_shared<SilentLogger>(), calls, mercure, configs,
                                                        nullptr, roles, contacts, nullptr);
            if (!c.byNumber) b->setConversationUuid(QStringLiteral("cv-sms-0001"));
            b->setExternalPhoneNumber(QStringLiteral("+12125550142"));
            return b;
        };
        auto typed = screen();
        typed->restoreDraft();
        typed->setDraftText(typedText);
        typed->attachFile(red);
        typed->attachFile(pdf);
        const QString copy = typed->attachedFilesStream().value().first().path;
        if (c.keptBeforeEnd) typed->keepDraft();

        // As the user repository leaves them: the lists go at both, the
        // drafts at a sign-out; a domain change stores the other domain.
        drafts->cleanCache();
        if (c.leave == Leave::signOut) drafts->forgetDrafts();
        else users->domain = QStringLiteral("acme-west");
        typed->dispose();

        auto next = screen();
        EXPECT_EQ(next->restoreDraft().toStdString(), "");
        EXPECT_TRUE(next->attachedFilesStream().value().isEmpty());
        next->dispose();
        if (c.leave == Leave::domainChange) {
            EXPECT_TRUE(QFileInfo::exists(copy)) << "the draft hidden in the other domain keeps its prepared copy";
            drafts->cleanCache();
            users->domain = QStringLiteral("acme");
            auto back = screen();
            EXPECT_EQ(back->restoreDraft().toStdString(), typedText.toStdString()) << "back in the domain it was typed in";
            QStringList files;
            for (const FileSelectedModel& f : back->attachedFilesStream().value()) files << f.path;
            EXPECT_EQ(files.join(QLatin1Char(' ')).toStdString(), (QStringList{copy, pdf}).join(QLatin1Char(' ')).toStdString());
            back->dispose();
            drafts->cleanCache();
            drafts->forgetDrafts();
        }
        EXPECT_FALSE(QFileInfo::exists(copy)) << "the prepared copy went at the sign-out";
        EXPECT_EQ(leftOver().join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_TRUE(QFileInfo::exists(red) && QFileInfo::exists(pdf)) << "the user's own files stay";
    }
}

// ---- deleting, the number, the contact -----------------------------------------------

TEST_F(ConversationBloCTest, DeletingReloadsEvenWhenNothingWasDeleted)
{
    openWith(conversationMessages(QStringLiteral("m"), 2));
    std::vector<bool> fullScreen;
    Subscription s = bloc->fullScreenLoadingStream().listen([&](const bool& on) { fullScreen.push_back(on); });
    bloc->deleteMessage(bloc->messages().first());
    EXPECT_EQ(repo->deletes, QList<QStringList>{QStringList{"m1"}});
    repo->deleteAnswers.front()(Result<bool>::success(false));
    ASSERT_EQ(repo->loads.size(), 1u);
    EXPECT_EQ(fullScreen, std::vector<bool>{true}) << "until the reload answers";
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 1, 2));
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
    EXPECT_EQ(shown(), QStringList{"m2"});

    // A message without an id is not sent for deletion.
    Message none;
    bloc->deleteMessage(none);
    EXPECT_EQ(repo->deletes.size(), 1);
}

TEST_F(ConversationBloCTest, AFailedDeleteIsSaidOnceAndLeavesTheMessageShown)
{
    struct Case {
        const char* what;
        bool throws;
        std::optional<AppError> error;  // the repository's answer
        QString said;
    };
    const Case cases[] = {
        {"the service refused", false, AppError(QStringLiteral("Not allowed here")), QStringLiteral("Not allowed here")},
        {"no connection", false, AppError::of(SocketException(QStringLiteral("No route to host"))),
         texts().notNetworkConnect()},
        {"the repository broke", true, std::nullopt, texts().internalServerError()},
    };
    openWith(conversationMessages(QStringLiteral("m"), 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        std::vector<bool> fullScreen;
        Subscription s = bloc->fullScreenLoadingStream().listen([&](const bool& on) { fullScreen.push_back(on); });
        fullScreen.clear();
        repo->deleteThrows = c.throws;
        int done = 0;
        bloc->deleteMessage(bloc->messages().first(), [&] { ++done; });
        if (c.error) {
            ASSERT_EQ(repo->deleteAnswers.size(), 1u);
            auto answer = std::move(repo->deleteAnswers.front());
            repo->deleteAnswers.pop_front();
            answer(Result<bool>::error(*c.error));
        }
        EXPECT_EQ(errors, QStringList{c.said});
        EXPECT_EQ(shown(), (QStringList{"m1", "m2"}));
        EXPECT_TRUE(repo->loads.empty()) << "nothing to reload";
        EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
        EXPECT_EQ(done, 1);
    }
    repo->deleteThrows = false;
}

TEST_F(ConversationBloCTest, TheNumberIsCopiedAndTheContactLookedUpOnce)
{
    bloc->copyNumber(QStringLiteral("+13055550177"));
    EXPECT_EQ(clipboard, QStringList{"+13055550177"});
    EXPECT_TRUE(bloc->copiedPhoneNumber().value());
    QuorvixContact business;
    business.contactUuid = QStringLiteral("c-1");
    contacts->contact = BaseContact(business);
    bloc->findQuorvixContact(QStringLiteral("3055550177"));
    ASSERT_TRUE(bloc->contact());
    contacts->contact.reset();
    bloc->findQuorvixContact(QStringLiteral("3055550177"));
    EXPECT_TRUE(bloc->contact()) << "a business contact held is kept";
    bloc->refreshContactName(QStringLiteral("Ann Lee"));
    EXPECT_EQ(bloc->newContactNameStream().value(), QStringLiteral("Ann Lee"));
}

TEST_F(ConversationBloCTest, NothingIsPublishedAfterDispose)
{
    bloc->setConversationUuid(QStringLiteral("cv-1"));
    bloc->getConversationMessages();
    bloc->dispose();
    repo->answerLoad(conversationMessages(QStringLiteral("m"), 2));
    EXPECT_TRUE(bloc->listMessageStream().value().isEmpty());
}

}  // namespace
