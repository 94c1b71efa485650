#include "message_fakes.h"

#include "data/converters/call_converter.h"
#include "data/converters/json_text_values.h"
#include "data/network/upload_status_exception.h"
#include "data/repositories_impl/message_repository_ls_impl.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "support/wait.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using Threads = QList<MessageThread>;

// `count` conversations "<prefix>1"..., one minute apart, newest first; the
// numbers listed in `pinned` are pinned.
Threads page(const QString& prefix, int count, QList<int> pinned = {})
{
    Threads out;
    for (int i = 1; i <= count; ++i) {
        MessageThread t;
        t.id = prefix + QString::number(i);
        t.externalName = QStringLiteral("Customer ") + prefix + QString::number(i);
        t.lastMessageDate = QDateTime(QDate(2024, 6, 3), QTime(12, 0)).addSecs(-60 * i);
        t.lastMessageDateMicroseconds = i;
        if (pinned.contains(i)) {
            t.pinedAt = QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);
            t.isPinned = true;
        }
        out.append(t);
    }
    return out;
}

QStringList pinnedIds(const Threads& list)
{
    QStringList out;
    for (const MessageThread& t : list)
        if (t.isPinned) out << t.id.value_or(QStringLiteral("?"));
    return out;
}

AppError serverError(int status)
{
    return AppError::of(ServerException::fromJson(status, QJsonObject(), QStringLiteral("/api")));
}

AppError hostLookupFailure()
{
    return AppError::of(SocketException(QStringLiteral("Failed host lookup: 'conversations.example.com'")));
}

QString internalText()
{
    return CustomLocalizationsDelegate::stringsBase->internalServerError();
}

QString notNetworkText()
{
    return CustomLocalizationsDelegate::stringsBase->notNetworkConnect();
}

class MessageRepositoryTest : public ::testing::Test {
protected:
    MessageRepositoryTest()
    {
        network->platformStatus = NetworkStatus::wifi;
        repo = std::make_shared<MessageRepositoryLSImpl>(api, userDao, logger, dao, network, tokens,
                                                         [this] { return access; });
    }

    // Runs `call` (which takes the answer callback) and waits for the answer.
    template <class T, class Call>
    Result<T> await(Call call)
    {
        std::optional<Result<T>> out;
        call([&](Result<T> r) { out = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out ? *out : Result<T>::error(QStringLiteral("no answer"));
    }

    // Waits until the fake holds `count` requests of a kind.
    template <class Queue>
    bool requested(const Queue& queue, size_t count = 1)
    {
        return waitUntil([&] { return queue.size() >= count; }, 3000) && queue.size() == count;
    }

    // A load whose page request (when `answer` is given) is answered with it.
    Result<Threads> load(const QString& term, ConversationQuery query, std::optional<Threads> answer)
    {
        const size_t before = api->lists.size();
        return await<Threads>([&](auto done) {
            repo->getConversationEntries(term, query, done);
            if (!answer) return;
            EXPECT_TRUE(requested(api->lists, before + 1)) << "no page asked for \"" << term.toStdString() << '"';
            if (api->lists.size() > before) api->lists.back().ok(*answer);
        });
    }

    // The list held: `first` as the first page, `more` as the next pages.
    void hold(const Threads& first, const QList<Threads>& more = {})
    {
        ASSERT_TRUE(load({}, {}, first).isSuccess());
        for (const Threads& p : more) ASSERT_TRUE(load({}, {.isPaginate = true}, p).isSuccess());
    }

    std::shared_ptr<FakeMessageApi> api = std::make_shared<FakeMessageApi>();
    std::shared_ptr<FakeMessageUserDao> userDao = std::make_shared<FakeMessageUserDao>();
    std::shared_ptr<RecordingMessageLogger> logger = std::make_shared<RecordingMessageLogger>();
    std::shared_ptr<FakeMessageDao> dao = std::make_shared<FakeMessageDao>();
    std::shared_ptr<FakeNetworkStatusHandler> network = std::make_shared<FakeNetworkStatusHandler>(NetworkStatus::wifi);
    std::shared_ptr<MemoryTokenDao> tokens = std::make_shared<MemoryTokenDao>();
    std::shared_ptr<FakeAccessManager> access = std::make_shared<FakeAccessManager>(FakeAccessManager::Flags{
        .call = false, .fax = false, .callBlock = false, .voicemail = false, .removeTexting = true});
    std::shared_ptr<MessageRepositoryLSImpl> repo;
};

// --- The conversation list

TEST_F(MessageRepositoryTest, TheFirstPageKeepsTheServiceOrderAndOnlyAPageWithoutASearchIsCached)
{
    const Threads first = page(QStringLiteral("a"), 4, {3});
    const Result<Threads> r = load({}, {}, first);
    ASSERT_TRUE(r.isSuccess());
    EXPECT_EQ(ids(r.value()), ids(first)) << "a first page alone is not reordered";
    ASSERT_EQ(api->lists.size(), 1u);
    EXPECT_EQ(api->lists[0].domain, QStringLiteral("dom-1"));
    EXPECT_EQ(api->lists[0].itemsPerPage, 30);
    EXPECT_FALSE(api->lists[0].cursor);
    EXPECT_EQ(ids(dao->table), ids(first));
    EXPECT_EQ(dao->fullWrites, 1);

    const Result<Threads> found = load(QStringLiteral("ann"), {}, page(QStringLiteral("s"), 2));
    ASSERT_TRUE(found.isSuccess());
    EXPECT_EQ(ids(found.value()), (QStringList{"s1", "s2"})) << "a new search starts a new list";
    EXPECT_EQ(api->lists.back().term, QStringLiteral("ann"));
    EXPECT_EQ(dao->fullWrites, 1) << "a search is not cached";
    EXPECT_EQ(repo->lastSearchTerm(), QStringLiteral("ann"));
}

TEST_F(MessageRepositoryTest, ATermThatDiffersOnlyInCaseAnswersTheListHeld)
{
    ASSERT_TRUE(load(QStringLiteral("ann"), {}, page(QStringLiteral("a"), 3)).isSuccess());
    const Result<Threads> again = load(QStringLiteral("ANN"), {}, std::nullopt);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(ids(again.value()), (QStringList{"a1", "a2", "a3"}));
    settle();
    EXPECT_EQ(api->lists.size(), 1u) << "no request";
    EXPECT_EQ(repo->lastSearchTerm(), QStringLiteral("ANN"));

    // refresh starts again even with the same term.
    ASSERT_TRUE(load(QStringLiteral("ANN"), {.refresh = true}, page(QStringLiteral("r"), 1)).isSuccess());
    EXPECT_EQ(ids(repo->getConversationEntriesFromCache()), QStringList{"r1"});
}

TEST_F(MessageRepositoryTest, AFurtherPageSendsTheLastConversationAsCursorAndPinnedOnesComeFirst)
{
    hold(page(QStringLiteral("a"), 3, {2}));
    const Threads next{page(QStringLiteral("b"), 2, {1})};
    const Result<Threads> r = load({}, {.isPaginate = true, .messageFilterType = MessageFilterType::sms, .unread = true}, next);
    ASSERT_EQ(api->lists.size(), 2u);
    const FakeMessageApi::ListRequest& request = api->lists[1];
    ASSERT_TRUE(request.cursor);
    EXPECT_EQ(request.cursor->id, QStringLiteral("a3"));
    EXPECT_EQ(request.cursor->lastMessageDate, page(QStringLiteral("a"), 3)[2].lastMessageDate);
    EXPECT_EQ(request.cursor->lastMessageDateMicroseconds, 3);
    EXPECT_TRUE(request.unread);
    EXPECT_EQ(request.filter, MessageFilterType::sms);
    ASSERT_TRUE(r.isSuccess());
    EXPECT_EQ(ids(r.value()), (QStringList{"a2", "b1", "a1", "a3", "b2"})) << "stable: pinned first, else in order";
}

TEST_F(MessageRepositoryTest, OfflineTheCachedCopyIsPagedWithoutDuplicates)
{
    dao->table = page(QStringLiteral("c"), 35);
    network->platformStatus = NetworkStatus::none;
    const Result<Threads> first = load({}, {}, std::nullopt);
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first.value().size(), 30);
    const Result<Threads> more = load({}, {.isPaginate = true}, std::nullopt);
    ASSERT_TRUE(more.isSuccess());
    EXPECT_EQ(ids(more.value()), ids(first.value())) << "the cache answers its first rows again: nothing is added twice";
    EXPECT_TRUE(api->lists.empty());
    EXPECT_EQ(dao->fullWrites, 0) << "a page from the cache is not written back";

    // Back online, a page that repeats a conversation held adds it once.
    network->platformStatus = NetworkStatus::wifi;
    Threads online = page(QStringLiteral("c"), 31).mid(29);  // c30 (held) and c31
    const Result<Threads> after = load({}, {.isPaginate = true}, online);
    ASSERT_TRUE(after.isSuccess());
    EXPECT_EQ(after.value().size(), 31);
    EXPECT_EQ(after.value().last().id, QStringLiteral("c31"));
}

TEST_F(MessageRepositoryTest, WithoutTheTextingRoleOrADomainNothingIsAsked)
{
    access->texting = false;
    const Result<Threads> r = load({}, {}, std::nullopt);
    ASSERT_TRUE(r.isSuccess());
    EXPECT_TRUE(r.value().isEmpty());

    access->texting = true;
    userDao->domain.reset();
    const Result<Threads> noDomain = load({}, {.refresh = true}, std::nullopt);
    ASSERT_TRUE(noDomain.isSuccess());
    EXPECT_TRUE(noDomain.value().isEmpty());
    settle();
    EXPECT_TRUE(api->lists.empty());
}

TEST_F(MessageRepositoryTest, AFailedLoadKeepsTheOldTermAndAnUnreachableServiceIsTheNoNetworkText)
{
    hold(page(QStringLiteral("a"), 2));
    const Result<Threads> r = await<Threads>([&](auto done) {
        repo->getConversationEntries(QStringLiteral("bob"), {}, done);
        ASSERT_TRUE(requested(api->lists, 2));
        api->lists.back().fail(hostLookupFailure());
    });
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.getError().text(), notNetworkText());
    EXPECT_EQ(repo->lastSearchTerm(), QString());
    EXPECT_TRUE(repo->getConversationEntriesFromCache().isEmpty()) << "the new search emptied the list";
}

TEST_F(MessageRepositoryTest, APageOfALoadStartedAgainIsNotAddedToTheNewList)
{
    hold(page(QStringLiteral("a"), 2));
    std::optional<Result<Threads>> stale;
    repo->getConversationEntries({}, {.isPaginate = true}, [&](Result<Threads> r) { stale = r; });
    ASSERT_TRUE(requested(api->lists, 2));
    ASSERT_TRUE(load(QStringLiteral("x"), {}, page(QStringLiteral("x"), 1)).isSuccess());
    api->lists[1].ok(page(QStringLiteral("b"), 2));
    ASSERT_TRUE(waitUntil([&] { return stale.has_value(); }));
    EXPECT_EQ(ids(repo->getConversationEntriesFromCache()), QStringList{"x1"});
    EXPECT_EQ(repo->lastSearchTerm(), QStringLiteral("x"));
}

TEST_F(MessageRepositoryTest, CleanCacheForgetsTheListTheTermAndTheScrollOffset)
{
    ASSERT_TRUE(load(QStringLiteral("ann"), {}, page(QStringLiteral("a"), 2)).isSuccess());
    repo->setScrollPosition(412.5);
    repo->cleanCache();
    EXPECT_TRUE(repo->getConversationEntriesFromCache().isEmpty());
    EXPECT_EQ(repo->lastSearchTerm(), QString());
    EXPECT_EQ(repo->scrollPosition(), 0.0);
}

TEST_F(MessageRepositoryTest, AnswersThatNeedNoRequestStillArriveAfterTheCall)
{
    hold(page(QStringLiteral("a"), 2));
    access->removeTexting = false;
    int answered = 0;
    auto count = [&](auto) { ++answered; };
    repo->getConversationEntries({}, {}, count);                         // the list held
    repo->pinUnpinMessageThread(QStringLiteral("zz"), count);             // not held
    repo->markAsUnread(QStringLiteral("zz"), count);
    repo->deleteThread({QStringLiteral("a1")}, count);                    // not allowed
    repo->deleteMessage({QStringLiteral("m1")}, count);
    repo->getMessagesFromConversation(QStringLiteral("a1"), {.fromCache = true}, count);
    repo->getCountUnreadThread([&](int) { ++answered; });                 // asks the service
    repo->createNewConversation({}, {}, {}, [&](std::optional<QString>) { ++answered; });
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(waitUntil([&] { return answered == 6; }));
}

// --- Pins and unread marks

TEST_F(MessageRepositoryTest, PinningMovesTheConversation)
{
    struct Row {
        const char* what;
        QList<int> pinned;  // of c1..c6
        QString toggled;
        QStringList order;
        QStringList pinnedAfter;
    };
    const std::vector<Row> rows = {
        {"pinning the fifth of five unpinned moves it to the front", {}, "c5", {"c5", "c1", "c2", "c3", "c4", "c6"}, {"c5"}},
        {"unpinning the only pinned one leaves it at the front", {1}, "c1", {"c1", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"unpinning the first of three pinned puts it after the other two", {1, 2, 3}, "c1",
         {"c2", "c3", "c1", "c4", "c5", "c6"}, {"c2", "c3"}},
        {"a newly pinned one ends the pinned group", {1, 2}, "c6", {"c1", "c2", "c6", "c3", "c4", "c5"}, {"c1", "c2", "c6"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        repo->cleanCache();
        api->pins.clear();
        hold(page(QStringLiteral("c"), 6, row.pinned));
        // A mark made earlier is cleared by the move.
        const size_t marks = api->unreads.size();
        ASSERT_TRUE(await<bool>([&](auto done) {
                        repo->markAsUnread(row.toggled, done);
                        ASSERT_TRUE(requested(api->unreads, marks + 1));
                        api->unreads.back().ok(true);
                    }).value());
        const Result<bool> r = await<bool>([&](auto done) {
            repo->pinUnpinMessageThread(row.toggled, done);
            ASSERT_TRUE(requested(api->pins, 1));
            EXPECT_EQ(api->pins[0].domain, QStringLiteral("dom-1"));
            EXPECT_EQ(api->pins[0].threadId, row.toggled);
            api->pins[0].ok(true);
        });
        ASSERT_TRUE(r.isSuccess());
        EXPECT_TRUE(r.value());
        const Threads held = repo->getConversationEntriesFromCache();
        EXPECT_EQ(ids(held), row.order);
        EXPECT_EQ(pinnedIds(held), row.pinnedAfter);
        for (const MessageThread& t : held) EXPECT_FALSE(t.id == row.toggled && t.markedUnread);
        ASSERT_FALSE(dao->updates.isEmpty());
        EXPECT_EQ(dao->updates.last().id, row.toggled) << "its cached row is rewritten";
    }
}

TEST_F(MessageRepositoryTest, APinTheServiceRefusesIsAnErrorAndNothingChanges)
{
    hold(page(QStringLiteral("c"), 3));
    const Result<bool> r = await<bool>([&](auto done) {
        repo->pinUnpinMessageThread(QStringLiteral("c3"), done);
        ASSERT_TRUE(requested(api->pins, 1));
        api->pins[0].fail(serverError(500));
    });
    ASSERT_TRUE(r.isError());
    ASSERT_TRUE(r.getError().as<ServerException>());
    EXPECT_EQ(r.getError().as<ServerException>()->code(), 500);
    const Threads held = repo->getConversationEntriesFromCache();
    EXPECT_EQ(ids(held), (QStringList{"c1", "c2", "c3"}));
    EXPECT_TRUE(pinnedIds(held).isEmpty());
    ASSERT_EQ(dao->updates.size(), 2);
    EXPECT_FALSE(dao->updates.last().isPinned) << "the cached row is put back";
    EXPECT_EQ(logger->errors.size(), 1);

    // A cache that cannot be written: an error, the service is not asked.
    dao->failing = true;
    const Result<bool> cache = await<bool>([&](auto done) { repo->pinUnpinMessageThread(QStringLiteral("c2"), done); });
    EXPECT_TRUE(cache.isError());
    settle();
    EXPECT_EQ(api->pins.size(), 1u);
    EXPECT_TRUE(pinnedIds(repo->getConversationEntriesFromCache()).isEmpty());
}

TEST_F(MessageRepositoryTest, UnreadMarksAndTheirFailures)
{
    hold(page(QStringLiteral("c"), 2));
    const Result<bool> ok = await<bool>([&](auto done) {
        repo->markAsUnread(QStringLiteral("c2"), done);
        ASSERT_TRUE(requested(api->unreads, 1));
        EXPECT_EQ(api->unreads[0].threadId, QStringLiteral("c2"));
        api->unreads[0].ok(true);
    });
    ASSERT_TRUE(ok.isSuccess());
    EXPECT_TRUE(ok.value());
    EXPECT_TRUE(repo->getConversationEntriesFromCache()[1].markedUnread);

    const Result<bool> refused = await<bool>([&](auto done) {
        repo->markAsUnread(QStringLiteral("c1"), done);
        ASSERT_TRUE(requested(api->unreads, 2));
        api->unreads[1].fail(serverError(404));
    });
    ASSERT_TRUE(refused.isError());
    EXPECT_FALSE(repo->getConversationEntriesFromCache()[0].markedUnread) << "put back";
    EXPECT_TRUE(repo->getConversationEntriesFromCache()[1].markedUnread);
    ASSERT_FALSE(dao->updates.isEmpty());
    EXPECT_EQ(dao->updates.last().id, QStringLiteral("c1"));
    EXPECT_FALSE(dao->updates.last().markedUnread) << "the cached row is put back too";
}

TEST_F(MessageRepositoryTest, PinsAndMarksOfConversationsNotHeldAnswerFalse)
{
    hold(page(QStringLiteral("c"), 2));
    EXPECT_FALSE(await<bool>([&](auto done) { repo->pinUnpinMessageThread(QStringLiteral("zz"), done); }).value());
    EXPECT_FALSE(await<bool>([&](auto done) { repo->markAsUnread(QStringLiteral("zz"), done); }).value());
    userDao->domain.reset();
    EXPECT_FALSE(await<bool>([&](auto done) { repo->pinUnpinMessageThread(QStringLiteral("c1"), done); }).value());
    settle();
    EXPECT_TRUE(api->pins.empty());
    EXPECT_TRUE(api->unreads.empty());
}

// --- The unread count

// The service not answering is no news: the last count it gave stays (0
// before any and after cleanCache); without the role or a domain, 0.
TEST_F(MessageRepositoryTest, TheUnreadCountKeepsTheLastWhenItCannotBeAsked)
{
    auto count = [&](std::function<void()> answer) {
        std::optional<int> out;
        repo->getCountUnreadThread([&](int n) { out = n; });
        if (answer) answer();
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or(-1);
    };
    EXPECT_EQ(count([&] { api->totals.back().ok(4); }), 4);
    EXPECT_EQ(count([&] { api->totals.back().fail(serverError(500)); }), 4);
    EXPECT_EQ(logger->errors.size(), 1);
    repo->cleanCache();
    EXPECT_EQ(count([&] { api->totals.back().fail(serverError(500)); }), 0);
    access->texting = false;
    EXPECT_EQ(count({}), 0);
    access->texting = true;
    userDao->domain.reset();
    EXPECT_EQ(count({}), 0);
    EXPECT_EQ(api->totals.size(), 3u);
}

// Counts asked one after another give the latest ask's count, whatever
// order the service answers them in; a count asked before cleanCache() does
// not come back as the next account's.
TEST_F(MessageRepositoryTest, TheUnreadCountAskedLastWins)
{
    std::vector<int> seen;
    const auto ask = [&] { repo->getCountUnreadThread([&](int n) { seen.push_back(n); }); };
    ask();
    ask();
    ASSERT_EQ(api->totals.size(), 2u);
    api->totals[1].ok(7);  // the later ask answers first
    api->totals[0].ok(8);
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));
    ask();
    ask();
    api->totals[2].ok(6);
    api->totals[3].ok(5);
    EXPECT_EQ(seen, (std::vector<int>{7, 7, 6, 5}));
    ask();
    repo->cleanCache();
    api->totals[4].ok(9);
    EXPECT_EQ(seen.back(), 0) << "of the account left";
}

// A conversation whose newest messages were fetched is read on the service;
// a message that reached the service is sent. Older pages, the cached copy
// and failures change nothing.
TEST_F(MessageRepositoryTest, ReadsAndSendsAreAnnounced)
{
    std::vector<std::pair<ConversationChange::Kind, QString>> changes;
    Subscription listening = repo->listenConversationChanges(
        [&](const ConversationChange& c) { changes.emplace_back(c.kind, c.conversationId); });
    using K = ConversationChange::Kind;
    const auto fetch = [&](MessagePageQuery query, bool fails) {
        const size_t before = api->messages.size();
        await<QList<Message>>([&](auto done) {
            repo->getMessagesFromConversation(QStringLiteral("cv-1"), query, done);
            if (query.fromCache) return;
            ASSERT_TRUE(requested(api->messages, before + 1));
            if (fails) api->messages.back().fail(serverError(500));
            else api->messages.back().ok({});
        });
    };
    fetch({}, false);
    EXPECT_EQ(changes, (std::vector<std::pair<K, QString>>{{K::read, QStringLiteral("cv-1")}}));
    fetch({.lastMessageDate = QStringLiteral("2024-06-03T14:05:09Z"), .lastMessageUuid = QStringLiteral("m3")}, false);
    fetch({.fromCache = true}, false);
    fetch({}, true);
    EXPECT_EQ(changes.size(), 1u);

    const auto send = [&](const char* conversation, bool fails) {
        const size_t before = api->sends.size();
        await<std::optional<QString>>([&](auto done) {
            repo->sendMessageSms(QStringLiteral("sms"), QString::fromLatin1(conversation), QStringLiteral("ln-1"), {},
                                 QStringLiteral("l1"), QStringLiteral("x"), done);
            ASSERT_TRUE(requested(api->sends, before + 1));
            if (fails) api->sends.back().fail(serverError(500));
            else api->sends.back().ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("srv")}});
        });
    };
    send("cv-2", true);
    EXPECT_EQ(changes.size(), 1u);
    send("cv-2", false);
    EXPECT_EQ(changes.back(), std::make_pair(K::sent, QStringLiteral("cv-2")));
    listening.cancel();
    send("cv-3", false);
    EXPECT_EQ(changes.size(), 2u);
}

// --- Deleting

TEST_F(MessageRepositoryTest, DeletingNeedsTheRemoveTextingRoleADomainAndTheNetwork)
{
    struct Row {
        const char* what;
        bool removeTexting;
        bool domain;
        NetworkStatus status;
        bool asked;
    };
    const std::vector<Row> rows = {
        {"allowed", true, true, NetworkStatus::wifi, true},
        {"without the remove-texting role", false, true, NetworkStatus::wifi, false},
        {"without a domain", true, false, NetworkStatus::wifi, false},
        {"offline", true, true, NetworkStatus::none, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        access->removeTexting = row.removeTexting;
        userDao->domain = row.domain ? std::optional<QString>(QStringLiteral("dom-1")) : std::nullopt;
        network->platformStatus = row.status;
        for (bool threads : {true, false}) {
            auto& queue = threads ? api->deletes : api->messageDeletes;
            queue.clear();
            const Result<bool> r = await<bool>([&](auto done) {
                if (threads) repo->deleteThread({QStringLiteral("c1"), QStringLiteral("c2")}, done);
                else repo->deleteMessage({QStringLiteral("m1")}, done);
                if (!row.asked) return;
                ASSERT_TRUE(requested(queue, 1));
                EXPECT_EQ(queue[0].domain, QStringLiteral("dom-1"));
                EXPECT_EQ(queue[0].ids.size(), threads ? 2 : 1);
                queue[0].ok(true);
            });
            ASSERT_TRUE(r.isSuccess());
            EXPECT_EQ(r.value(), row.asked);
            settle();
            EXPECT_EQ(queue.size(), row.asked ? 1u : 0u);
        }
    }
}

// --- Messages

TEST_F(MessageRepositoryTest, MessagePagesAndTheirAttachments)
{
    Message withMedia;
    withMedia.id = QStringLiteral("m1");
    withMedia.medias = QList<Media>{{QStringLiteral("md1"), QStringLiteral("image/png"), QStringLiteral("u1"), false},
                                    {QStringLiteral("md2"), QStringLiteral("application/pdf"), QStringLiteral("u2"), false}};
    Message plain;
    plain.id = QStringLiteral("m2");
    Message another = withMedia;
    another.id = QStringLiteral("m3");
    another.medias = QList<Media>{{QStringLiteral("md3"), QStringLiteral("image/jpeg"), QStringLiteral("u3"), false}};

    const std::shared_ptr<QList<Media>> viewer = repo->conversationMedias();
    const Result<QList<Message>> first = await<QList<Message>>([&](auto done) {
        repo->getMessagesFromConversation(QStringLiteral("cv-1"), {}, done);
        ASSERT_TRUE(requested(api->messages, 1));
        EXPECT_FALSE(api->messages[0].lastMessageDate);
        api->messages[0].ok({withMedia, plain, another});
    });
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first.value().size(), 3);
    ASSERT_EQ(viewer->size(), 3) << "the same list object, filled in page order";
    EXPECT_EQ(viewer->at(2).id, QStringLiteral("md3"));

    // An empty older page keeps them; the cursor goes out as given.
    const Result<QList<Message>> older = await<QList<Message>>([&](auto done) {
        repo->getMessagesFromConversation(QStringLiteral("cv-1"),
                                          {.lastMessageDate = QStringLiteral("2024-06-03T14:05:09.123456+00:00"),
                                           .lastMessageUuid = QStringLiteral("m3")},
                                          done);
        ASSERT_TRUE(requested(api->messages, 2));
        EXPECT_EQ(api->messages[1].lastMessageDate, QStringLiteral("2024-06-03T14:05:09.123456+00:00"));
        EXPECT_EQ(api->messages[1].lastMessageUuid, QStringLiteral("m3"));
        api->messages[1].ok({});
    });
    ASSERT_TRUE(older.isSuccess());
    EXPECT_EQ(viewer->size(), 3);

    // The cache only: no request.
    dao->cached[QStringLiteral("cv-2")] = {plain};
    const Result<QList<Message>> cached =
        await<QList<Message>>([&](auto done) { repo->getMessagesFromConversation(QStringLiteral("cv-2"), {.fromCache = true}, done); });
    ASSERT_TRUE(cached.isSuccess());
    EXPECT_EQ(cached.value().size(), 1);
    EXPECT_TRUE(viewer->isEmpty()) << "a non-empty cached page replaces them";
    EXPECT_EQ(api->messages.size(), 2u);

    access->texting = false;
    const Result<QList<Message>> none =
        await<QList<Message>>([&](auto done) { repo->getMessagesFromConversation(QStringLiteral("cv-1"), {}, done); });
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.value().isEmpty());
    EXPECT_EQ(api->messages.size(), 2u);
}

TEST_F(MessageRepositoryTest, TheLocalMessageShownWhileSending)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Result<Message> r = repo->sendMessageSmsLocal(
        QStringLiteral("whatsapp"), {QStringLiteral("/home/u/photo.png"), QStringLiteral("/home/u/quote.pdf")},
        QStringLiteral("Here you go"));
    ASSERT_TRUE(r.isSuccess());
    const Message& m = r.value();
    ASSERT_TRUE(m.id);
    EXPECT_EQ(QUuid(*m.id).version(), QUuid::Random);
    EXPECT_EQ(m.direction, QStringLiteral("outbound"));
    EXPECT_EQ(m.status, QStringLiteral("local_sending"));
    EXPECT_EQ(m.channel, QStringLiteral("whatsapp"));
    EXPECT_EQ(m.messageText, QStringLiteral("Here you go"));
    EXPECT_EQ(m.clientDate.timeSpec(), Qt::UTC);
    EXPECT_GE(m.clientDate, before);
    ASSERT_TRUE(m.medias);
    ASSERT_EQ(m.medias->size(), 2);
    EXPECT_EQ(m.medias->at(0).type, QStringLiteral("image/png"));
    EXPECT_EQ(m.medias->at(0).url, QStringLiteral("/home/u/photo.png"));
    EXPECT_TRUE(m.medias->at(0).isLocal);
    EXPECT_EQ(m.medias->at(1).type, QStringLiteral("application/pdf"));
    EXPECT_NE(m.medias->at(0).id, m.medias->at(1).id);

    access->texting = false;
    const Result<Message> refused = repo->sendMessageSmsLocal(QStringLiteral("sms"), {}, QStringLiteral("x"));
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.getError().text(), internalText());
}

TEST_F(MessageRepositoryTest, TheSendBodyPerChannel)
{
    struct Row {
        const char* channel;
        const char* type;
        const char* provider;
    };
    const std::vector<Row> rows = {
        {"sms", "sms", "bandwidth"},
        {"facebook", "dm", "facebook_messenger"},
        {"instagram", "dm", "instagram"},
        {"whatsapp", "dm", "whatsapp"},
        {"livechat", "dm", "livechat"},
        {"google_review", "", ""},
        {"SMS", "", ""},  // names are matched exactly
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        api->sends.clear();
        const Result<std::optional<QString>> r = await<std::optional<QString>>([&](auto done) {
            repo->sendMessageSms(QString::fromUtf8(row.channel), QStringLiteral("cv-1"), QStringLiteral("ln-1"), {},
                                 QStringLiteral("local-1"), QStringLiteral("On my way"), done);
            ASSERT_TRUE(requested(api->sends, 1));
            api->sends[0].ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("srv-1")}});
        });
        ASSERT_TRUE(r.isSuccess());
        EXPECT_EQ(r.value(), QStringLiteral("srv-1"));
        const QJsonObject body = api->sends[0].body;
        EXPECT_EQ(body[QStringLiteral("type")].toString(), QString::fromUtf8(row.type));
        EXPECT_EQ(body[QStringLiteral("provider")].toString(), QString::fromUtf8(row.provider));
        EXPECT_EQ(body[QStringLiteral("domainUuid")].toString(), QStringLiteral("dom-1"));
        EXPECT_EQ(body[QStringLiteral("messageUuid")].toString(), QStringLiteral("local-1"));
        EXPECT_EQ(body[QStringLiteral("conversationUuid")].toString(), QStringLiteral("cv-1"));
        EXPECT_EQ(body[QStringLiteral("localNumberUuid")].toString(), QStringLiteral("ln-1"));
        EXPECT_EQ(body[QStringLiteral("messageText")].toString(), QStringLiteral("On my way"));
        EXPECT_EQ(body[QStringLiteral("medias")].toArray(), QJsonArray());
        EXPECT_EQ(body[QStringLiteral("scheduled")], QJsonValue(false));
        EXPECT_EQ(body[QStringLiteral("replyToMessageType")].toString(), QStringLiteral("sms"));
        for (const char* key : {"scheduledSendDate", "templateId", "templateName", "templatePaceHolders", "replyToMessageId"})
            EXPECT_TRUE(body[QString::fromUtf8(key)].isNull()) << key;
        for (const char* key : {"messageDate", "createdAt"}) {
            const QString date = body[QString::fromUtf8(key)].toString();
            EXPECT_TRUE(date.endsWith(QLatin1Char('Z'))) << key;
            EXPECT_TRUE(JsonTextValues::parseIsoDateTime(date)) << key;
        }
        EXPECT_EQ(body.size(), 17);
    }
}

TEST_F(MessageRepositoryTest, AFailedUploadIsAnErrorAndNothingIsLost)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList files{dir.filePath(QStringLiteral("photo.png")), dir.filePath(QStringLiteral("quote.pdf"))};
    for (const QString& f : files) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    auto send = [&](auto answerUploads) {
        return await<std::optional<QString>>([&](auto done) {
            repo->sendMessageSms(QStringLiteral("sms"), QStringLiteral("cv-1"), QStringLiteral("ln-1"), files,
                                 QStringLiteral("local-1"), QStringLiteral("Your quote"), done);
            answerUploads();
        });
    };

    // The first upload fails: no second upload, nothing sent.
    const Result<std::optional<QString>> failed = send([&] {
        ASSERT_TRUE(requested(api->uploads, 1));
        EXPECT_EQ(api->uploads[0].first, files[0]);
        EXPECT_EQ(api->uploads[0].second, QStringLiteral("dom-1"));
        api->uploads[0].fail(AppError::of(UploadStatusException(413, QJsonValue())));
    });
    ASSERT_TRUE(failed.isError());
    EXPECT_TRUE(failed.getError().as<UploadStatusException>());
    settle();
    EXPECT_EQ(api->uploads.size(), 1u);
    EXPECT_TRUE(api->sends.empty());

    // The second upload answers without an id: the same.
    api->uploads.clear();
    const Result<std::optional<QString>> noId = send([&] {
        ASSERT_TRUE(requested(api->uploads, 1));
        api->uploads[0].ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("md-1")}});
        ASSERT_TRUE(requested(api->uploads, 2));
        api->uploads[1].ok(QJsonObject());
    });
    ASSERT_TRUE(noId.isError());
    settle();
    EXPECT_TRUE(api->sends.empty());

    // The files are still there: the same call again sends everything.
    for (const QString& f : files) EXPECT_TRUE(QFile::exists(f));
    api->uploads.clear();
    const Result<std::optional<QString>> sent = send([&] {
        ASSERT_TRUE(requested(api->uploads, 1));
        api->uploads[0].ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("md-1")}});
        ASSERT_TRUE(requested(api->uploads, 2));
        EXPECT_EQ(api->uploads[1].first, files[1]);
        api->uploads[1].ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("md-2")}});
        ASSERT_TRUE(requested(api->sends, 1));
        api->sends[0].ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("srv-9")}});
    });
    ASSERT_TRUE(sent.isSuccess());
    EXPECT_EQ(sent.value(), QStringLiteral("srv-9"));
    EXPECT_EQ(api->sends[0].body[QStringLiteral("medias")].toArray(),
              (QJsonArray{QStringLiteral("md-1"), QStringLiteral("md-2")}));
    EXPECT_EQ(api->sends[0].body[QStringLiteral("messageText")].toString(), QStringLiteral("Your quote"));
}

TEST_F(MessageRepositoryTest, SendingOutcomes)
{
    // A refused send is an error with the service's answer.
    const Result<std::optional<QString>> refused = await<std::optional<QString>>([&](auto done) {
        repo->sendMessageSms(QStringLiteral("sms"), QStringLiteral("cv-1"), QStringLiteral("ln-1"), {},
                             QStringLiteral("l1"), QStringLiteral("x"), done);
        ASSERT_TRUE(requested(api->sends, 1));
        api->sends[0].fail(AppError::of(ServerException::validationError(
            400, jsonObject(R"({"detail": "messageText: This value is too long. It should have 500 characters or less."})"))));
    });
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.getError().as<ServerException>()->message(), CustomLocalizationsDelegate::stringsBase->longTextMessage());

    // An answer without an id: sent, no id.
    const Result<std::optional<QString>> noId = await<std::optional<QString>>([&](auto done) {
        repo->sendMessageSms(QStringLiteral("sms"), QStringLiteral("cv-1"), QStringLiteral("ln-1"), {},
                             QStringLiteral("l2"), QStringLiteral("x"), done);
        ASSERT_TRUE(requested(api->sends, 2));
        api->sends[1].ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("queued")}});
    });
    ASSERT_TRUE(noId.isSuccess());
    EXPECT_FALSE(noId.value());

    // Without the texting role nothing is sent.
    access->texting = false;
    const Result<std::optional<QString>> none = await<std::optional<QString>>([&](auto done) {
        repo->sendMessageSms(QStringLiteral("sms"), QStringLiteral("cv-1"), QStringLiteral("ln-1"), {},
                             QStringLiteral("l3"), QStringLiteral("x"), done);
    });
    ASSERT_TRUE(none.isSuccess());
    EXPECT_FALSE(none.value());
    settle();
    EXPECT_EQ(api->sends.size(), 2u);
}

// --- Providers and the campaign

TEST_F(MessageRepositoryTest, ProviderChecksLeaveOutTheProvidersThatFail)
{
    const Result<QList<QJsonObject>> timeouts = await<QList<QJsonObject>>([&](auto done) {
        repo->checkProviderTimeOut(QStringLiteral("cv-1"), {QStringLiteral("whatsapp"), QStringLiteral("instagram"),
                                                            QStringLiteral("facebook_messenger")},
                                   done);
        ASSERT_TRUE(requested(api->timeouts, 1));
        EXPECT_EQ(api->timeouts[0].first, QStringLiteral("cv-1"));
        api->timeouts[0].ok(jsonObject(R"({"isTimeOutReached": true, "isOPTStoped": false})"));
        ASSERT_TRUE(requested(api->timeouts, 2));
        api->timeouts[1].fail(serverError(404));
        ASSERT_TRUE(requested(api->timeouts, 3));
        api->timeouts[2].ok(jsonObject(R"({"provider": "meta", "isTimeOutReached": false})"));
    });
    ASSERT_TRUE(timeouts.isSuccess());
    ASSERT_EQ(timeouts.value().size(), 2);
    EXPECT_EQ(timeouts.value()[0][QStringLiteral("provider")].toString(), QStringLiteral("whatsapp")) << "added";
    EXPECT_EQ(timeouts.value()[1][QStringLiteral("provider")].toString(), QStringLiteral("meta")) << "kept";

    const Result<QList<QJsonObject>> auth = await<QList<QJsonObject>>([&](auto done) {
        repo->checkProviderAuthStatus(done);
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(requested(api->authStatuses, i + 1));
            EXPECT_EQ(api->authStatuses[i].second, MessageRepositoryLSImpl::providers()[qsizetype(i)]);
            api->authStatuses[i].ok(QJsonObject{{QStringLiteral("provider"), api->authStatuses[i].second},
                                                {QStringLiteral("authenticated"), i != 1}});
        }
    });
    ASSERT_TRUE(auth.isSuccess());
    EXPECT_EQ(auth.value().size(), 3);
    EXPECT_EQ(repo->providerAuthStatuses(), auth.value());

    // Offline: the no-network text; no domain: the internal-error text.
    network->platformStatus = NetworkStatus::none;
    const Result<QList<QJsonObject>> offline = await<QList<QJsonObject>>([&](auto done) { repo->checkProviderAuthStatus(done); });
    EXPECT_EQ(offline.getError().text(), notNetworkText());
    network->platformStatus = NetworkStatus::wifi;
    userDao->domain.reset();
    const Result<QList<QJsonObject>> noDomain =
        await<QList<QJsonObject>>([&](auto done) { repo->checkProviderTimeOut(QStringLiteral("cv-1"), {QStringLiteral("x")}, done); });
    EXPECT_EQ(noDomain.getError().text(), internalText());
}

TEST_F(MessageRepositoryTest, TheCampaignStatusIsAskedOncePerDomainAndAccount)
{
    auto check = [&](std::optional<QJsonObject> answer) {
        const size_t before = api->campaigns.size();
        return await<QJsonObject>([&](auto done) {
            repo->checkCampaignApprovalStatus(done);
            if (!answer) return;
            ASSERT_TRUE(requested(api->campaigns, before + 1));
            api->campaigns.back().ok(*answer);
        });
    };
    const QJsonObject approved = jsonObject(R"({"can_send_messages": true, "campaign_status": "approved"})");
    EXPECT_EQ(check(approved).value(), approved);
    EXPECT_EQ(api->campaigns.back().first, QStringLiteral("dom-1"));
    EXPECT_EQ(check(std::nullopt).value(), approved) << "kept: no request";
    EXPECT_EQ(api->campaigns.size(), 1u);

    // Another domain's campaign is asked for; so is one after sign-out.
    userDao->domain = QStringLiteral("dom-2");
    const QJsonObject pending = jsonObject(R"({"can_send_messages": false, "campaign_status": "pending"})");
    EXPECT_EQ(check(pending).value(), pending);
    repo->cleanCache();
    EXPECT_EQ(check(approved).value(), approved);
    EXPECT_EQ(api->campaigns.size(), 3u);

    // An empty answer is not kept as an answer.
    repo->cleanCache();
    EXPECT_EQ(check(QJsonObject()).value(), QJsonObject());
    EXPECT_EQ(check(approved).value(), approved);

    // A failure: the internal-error text.
    repo->cleanCache();
    const Result<QJsonObject> failed = await<QJsonObject>([&](auto done) {
        repo->checkCampaignApprovalStatus(done);
        ASSERT_TRUE(requested(api->campaigns, 6));
        api->campaigns.back().fail(serverError(401));
    });
    EXPECT_EQ(failed.getError().text(), internalText());
}

// --- New conversations, templates, the favourite number

TEST_F(MessageRepositoryTest, ANewConversationReusesOneWithThatNumber)
{
    auto create = [&](std::function<void()> answer) {
        std::optional<std::optional<QString>> out;
        repo->createNewConversation(QStringLiteral("Ann"), QStringLiteral("+12125550142"), QStringLiteral("ln-1"),
                                    [&](std::optional<QString> id) { out = id; });
        if (answer) answer();
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or(QStringLiteral("no answer"));
    };
    // The given number has none; another number has one: that one.
    EXPECT_EQ(create([&] {
                  ASSERT_TRUE(requested(api->lookups, 1));
                  api->lookups[0].ok({jsonObject(R"({"id": "ln-1", "conversation": null})"),
                                      jsonObject(R"({"id": "ln-2", "conversation": "cv-22"})")});
              }),
              QStringLiteral("cv-22"));
    EXPECT_TRUE(api->creates.empty());
    // The given number's own conversation comes first.
    EXPECT_EQ(create([&] {
                  ASSERT_TRUE(requested(api->lookups, 2));
                  api->lookups[1].ok({jsonObject(R"({"id": "ln-2", "conversation": "cv-22"})"),
                                      jsonObject(R"({"id": "ln-1", "conversation": "cv-11"})")});
              }),
              QStringLiteral("cv-11"));
    // None: created over the SMS carrier.
    EXPECT_EQ(create([&] {
                  ASSERT_TRUE(requested(api->lookups, 3));
                  api->lookups[2].ok({});
                  ASSERT_TRUE(requested(api->creates, 1));
                  EXPECT_EQ(api->creates[0].second, QStringLiteral("bandwidth +12125550142"));
                  api->creates[0].ok(jsonObject(R"({"id": "cv-new"})"));
              }),
              QStringLiteral("cv-new"));
    // A failed look-up: none.
    EXPECT_EQ(create([&] {
                  ASSERT_TRUE(requested(api->lookups, 4));
                  api->lookups[3].fail(serverError(500));
              }),
              std::nullopt);
}

TEST_F(MessageRepositoryTest, TemplatesAreMarkedWhetherTheyFitTheLengthLimit)
{
    auto templ = [](int length) { return MessageTemplateModel{QStringLiteral("t"), QString(length, QLatin1Char('a')), true}; };
    const Result<QList<MessageTemplateModel>> r = await<QList<MessageTemplateModel>>([&](auto done) {
        repo->getMessageTemplates(done);
        ASSERT_TRUE(requested(api->templates, 1));
        // One emoji is two UTF-16 units.
        MessageTemplateModel emoji{QStringLiteral("e"), QString(318, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"), true};
        api->templates[0].ok({templ(320), templ(321), emoji});
    });
    ASSERT_TRUE(r.isSuccess());
    ASSERT_EQ(r.value().size(), 3);
    EXPECT_TRUE(r.value()[0].fits);
    EXPECT_FALSE(r.value()[1].fits);
    EXPECT_TRUE(r.value()[2].fits);

    network->platformStatus = NetworkStatus::none;
    const Result<QList<MessageTemplateModel>> offline =
        await<QList<MessageTemplateModel>>([&](auto done) { repo->getMessageTemplates(done); });
    ASSERT_TRUE(offline.isSuccess());
    EXPECT_TRUE(offline.value().isEmpty());
    EXPECT_EQ(api->templates.size(), 1u);
}

TEST_F(MessageRepositoryTest, TemplatesFollowTheStoredLengthLimit)
{
    tokens->msgLength = 160;
    auto templ = [](int length) { return MessageTemplateModel{QStringLiteral("t"), QString(length, QLatin1Char('a')), true}; };
    const Result<QList<MessageTemplateModel>> r = await<QList<MessageTemplateModel>>([&](auto done) {
        repo->getMessageTemplates(done);
        ASSERT_TRUE(requested(api->templates, 1));
        api->templates[0].ok({templ(160), templ(161), templ(200)});
    });
    ASSERT_TRUE(r.isSuccess());
    ASSERT_EQ(r.value().size(), 3);
    EXPECT_TRUE(r.value()[0].fits);
    EXPECT_FALSE(r.value()[1].fits);
    EXPECT_FALSE(r.value()[2].fits);
}

TEST_F(MessageRepositoryTest, TheFavouriteNumberGoesOutWithTheStoredProfile)
{
    const Destination main{QStringLiteral("d-1"), QStringLiteral("+13055550100")};
    Destination service{QStringLiteral("d-2"), QStringLiteral("+13055550200")};
    service.destinationDescription = QStringLiteral("Service");
    const Extension ext{QStringLiteral("e-1"), QStringLiteral("1001"), std::nullopt, QStringLiteral("Dana")};

    EXPECT_FALSE(await<bool>([&](auto done) { repo->changeFavoriteNumber(service, {main, service}, {ext}, done); }).value())
        << "no stored user";

    User user;
    user.email = QStringLiteral("dana@acme.test");
    user.name = QStringLiteral("Dana");
    user.lastName = QStringLiteral("Demo");
    user.timezone = QStringLiteral("America/New_York");
    userDao->user = user;
    const Result<bool> r = await<bool>([&](auto done) {
        repo->changeFavoriteNumber(service, {main, service}, {ext, std::nullopt}, done);
        ASSERT_TRUE(requested(api->profiles, 1));
        api->profiles[0].ok({});
    });
    ASSERT_TRUE(r.isSuccess());
    EXPECT_TRUE(r.value());
    const QJsonObject body = api->profiles[0].body;
    EXPECT_EQ(body[QStringLiteral("email")].toString(), QStringLiteral("dana@acme.test"));
    EXPECT_EQ(body[QStringLiteral("name")].toString(), QStringLiteral("Dana"));
    EXPECT_EQ(body[QStringLiteral("lastname")].toString(), QStringLiteral("Demo"));
    EXPECT_FALSE(body.contains(QStringLiteral("phoneNumber"))) << "not stored: left as the service has it";
    EXPECT_EQ(body[QStringLiteral("timezone")].toString(), QStringLiteral("America/New_York"));
    EXPECT_EQ(body[QStringLiteral("userExtensions")].toArray(),
              QJsonArray{jsonObject(R"({"extension": {"extensionUuid": "e-1"}})")});
    const QJsonArray destinations = body[QStringLiteral("usersDestinations")].toArray();
    ASSERT_EQ(destinations.size(), 2);
    EXPECT_EQ(destinations[0][QStringLiteral("isFavorite")], QJsonValue(false));
    EXPECT_EQ(destinations[1][QStringLiteral("isFavorite")], QJsonValue(true));
    EXPECT_EQ(destinations[1][QStringLiteral("destination")].toObject(), CallConverter::destinationToJson(service));

    // Without an own extension the extension list is left out: an empty one
    // would unassign the user's extensions.
    const Result<bool> again = await<bool>([&](auto done) {
        repo->changeFavoriteNumber(main, {main, service}, {std::nullopt}, done);
        ASSERT_TRUE(requested(api->profiles, 2));
        api->profiles[1].ok({});
    });
    ASSERT_TRUE(again.isSuccess());
    EXPECT_FALSE(api->profiles[1].body.contains(QStringLiteral("userExtensions")));
    EXPECT_EQ(api->profiles[1].body[QStringLiteral("usersDestinations")].toArray().size(), 2);
}

} // namespace
