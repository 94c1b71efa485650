/*
 * Drives the conversations repository end to end against the local test service and checks both
 * sides of each exchange: what the app gets back or holds, and what the service recorded. A test
 * signs in first, because the isolate, fault and inspect controls are keyed by the session's
 * access token. It then calls the repository through helpers that wait for the callback, so the
 * steps run in order although the calls are asynchronous. Injected faults are used up by the
 * requests they hit, which lets a test fail a call and then repeat it successfully. The expected
 * ids and counts depend on the service's demo data.
 */
#include "messages_fixture.h"

#include "data/converters/message_sms_converter.h"
#include "data/network/upload_status_exception.h"
#include "domain/exceptions/server_exception.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QFile>
#include <QSet>
#include <QUrlQuery>

namespace {

// The demo domain's main message number: its local number id is its
// destination uuid (the favourite texting number).
const QString kMainLine = QStringLiteral("d1000000-0000-4000-8000-000000000001");

// Returns a pointer into `list` itself, so the list has to outlive it: a named result is fine, and
// a temporary lasts only to the end of the statement that makes the call. Gives null when no entry
// has the id; an entry without an id matches nothing.
const MessageThread* find(const QList<MessageThread>& list, const char* id)
{
    for (const MessageThread& t : list)
        if (t.id == QString::fromUtf8(id)) return &t;
    return nullptr;
}

// The decoded value of `key` in a raw query.
QString queryValue(const QJsonValue& request, const char* key)
{
    // Full decoding turns %26 and %23 back into & and #, so the result compares directly with the
    // text the app was given. A key that is absent reads as an empty string, the same as a key
    // with no value.
    return QUrlQuery(request[QStringLiteral("raw_query")].toString())
        .queryItemValue(QString::fromUtf8(key), QUrl::FullyDecoded);
}

// Adds blocking helpers for sending and reading messages. Their lambdas capture by reference,
// which works because `await` keeps the calling frame alive while it waits for the answer.
class MessagesServiceTest : public MessagesServiceFixture {
protected:
    // A small file of the test.
    QString file(const char* name, const QByteArray& data)
    {
        // Files share the temporary folder with the message cache and go away with it. A repeated
        // name overwrites the earlier file.
        const QString path = cacheDir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The data may still sit in QFile's buffer here; the destructor closes the file on return,
        // so the caller gets a path whose content is already written.
        f.write(data);
        return path;
    }

    // Sends in two steps: the local message is made first, then its id goes along with the request
    // to the service. The value on success is the id the service gave the message, which can be
    // compared with a later page.
    Result<std::optional<QString>> send(const char* channel, const char* conversation, const QStringList& files,
                                        const QString& text)
    {
        // This step answers directly, without a callback. `files` and `text` must be the same in
        // both calls, since the second is told which local message it belongs to by id alone.
        const Result<Message> local = repo->sendMessageSmsLocal(QString::fromUtf8(channel), files, text);
        EXPECT_TRUE(local.isSuccess());
        return await<std::optional<QString>>([&](auto done) {
            repo->sendMessageSms(QString::fromUtf8(channel), QString::fromUtf8(conversation), kMainLine,
                                 files, local.value().id.value_or(QString()), text, done);
        });
    }

    // With the default query this reads the newest page. For an older one the query carries the
    // date and the id of the message to continue from.
    Result<QList<Message>> messagesOf(const char* conversation, MessagePageQuery query = {})
    {
        return await<QList<Message>>(
            [&](auto done) { repo->getMessagesFromConversation(QString::fromUtf8(conversation), query, done); });
    }
};

// Checks the first page's content, then that the second request continues exactly behind its last
// row, and last that the cache holds the first page.
TEST_F(MessagesServiceTest, ConversationsOfEveryChannelArriveAndPageWithAnExactCursor)
{
    signInIsolated();
    const Result<QList<MessageThread>> first = load({});
    ASSERT_TRUE(first.isSuccess()) << first.getError().describe().toStdString();
    ASSERT_EQ(first.value().size(), 30);

    QSet<QString> channels;
    // A conversation without a channel would add an empty string to the set and fail the
    // comparison below, so this also proves that each row of the page has a channel.
    for (const MessageThread& t : first.value()) channels.insert(t.lastMessageChannel.value_or(QString()));
    EXPECT_EQ(channels, (QSet<QString>{"sms", "whatsapp", "instagram", "facebook_messenger", "google_review", "livechat"}));

    const MessageThread* alice = find(first.value(), "cv-sms-0001");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->totalUnread, 2);
    // QDateTime resolves only milliseconds, so the service's fraction .123456 is split: 123 goes
    // into the date and 456 into a field of its own. Both are needed to write the same instant
    // again.
    EXPECT_EQ(alice->lastMessageDate, QDateTime(QDate(2024, 6, 3), QTime(14, 5, 9, 123), Qt::UTC));
    EXPECT_EQ(alice->lastMessageDateMicroseconds, 456);
    const MessageThread* bruno = find(first.value(), "cv-wa-0002");
    ASSERT_TRUE(bruno);
    EXPECT_TRUE(bruno->isPinned);
    EXPECT_EQ(bruno->availableProviders, (QStringList{"bandwidth", "whatsapp"}));
    const MessageThread* dmitri = find(first.value(), "cv-fb-0004");
    ASSERT_TRUE(dmitri);
    // A date with an offset is converted, not just stripped of it: 08:15 at -04:00 is 12:15 UTC.
    EXPECT_EQ(dmitri->lastMessageDate, QDateTime(QDate(2024, 6, 1), QTime(12, 15), Qt::UTC)) << "an offset of -04:00";

    // The last row of the first page is the cursor; the second request is compared with its id and
    // date further down.
    const MessageThread last = first.value().last();
    const Result<QList<MessageThread>> more = load({}, {.isPaginate = true});
    ASSERT_TRUE(more.isSuccess());
    // A paginated load answers the whole list held so far, not just the new rows: 30 from the
    // first page and 18 from the second.
    EXPECT_EQ(more.value().size(), 48);
    const QStringList all = ids(more.value());
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 48) << "no conversation twice";
    EXPECT_EQ(more.value().last().id, QStringLiteral("cv-sms-0008")) << "the one without a date comes last";
    EXPECT_FALSE(more.value().last().lastMessageDate);

    const QJsonArray pages = requestsOf(QStringLiteral("/conversations/api/conversation/") + QString::fromUtf8(kDemoDomain));
    // Two loads make two requests, oldest first, so index 1 is the paginated one.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(queryValue(pages[1], "lastConversationUuid"), *last.id);
    // The expected text comes from the app's own converter, so this alone would not notice digits
    // lost there. The check after it looks at the six fraction digits directly: 000 milliseconds
    // and 001 microseconds, which a date of millisecond precision would write as zeros.
    EXPECT_EQ(queryValue(pages[1], "lastMessageDate"),
              MessageSmsConverter::cursorDateText(*last.lastMessageDate, last.lastMessageDateMicroseconds));
    EXPECT_TRUE(queryValue(pages[1], "lastMessageDate").endsWith(QStringLiteral("000001")))
        << "the microseconds the service wrote";

    // The list without a search is cached; the cache answers its first rows.
    const QList<MessageThread> cached = messageDao->getConversation(QString());
    EXPECT_EQ(cached.size(), 30);
    EXPECT_EQ(cached.first().id, QStringLiteral("cv-wa-0002")) << "the list held, pinned ones first";
}

// Runs a table of searches and filters, then looks at how the first term travelled. The trace
// names the row in a failure message, and a request that fails ends the test at that row.
TEST_F(MessagesServiceTest, SearchesAndFiltersReachTheServiceWhole)
{
    signInIsolated();
    // `found` is compared as a list, so it fixes the order of the ids as well as which ones are
    // found.
    struct Row {
        const char* what;
        QString term;
        ConversationQuery query;
        QStringList found;
    };
    // The phone number is searched with its brackets, space and dash as a user types them. The
    // last row combines a term with the unread flag, so both conditions have to reach the service
    // together to leave a single conversation.
    const std::vector<Row> rows = {
        {"a name with & and #", QStringLiteral("& sons #2"), {.refresh = true}, {"cv-sms-0007"}},
        {"a number as typed", QStringLiteral("(305) 555-0177"), {.refresh = true}, {"cv-wa-0002"}},
        {"a channel", {}, {.messageFilterType = MessageFilterType::facebook_messenger, .refresh = true}, {"cv-fb-0004"}},
        {"google reviews", {}, {.messageFilterType = MessageFilterType::google_review, .refresh = true}, {"cv-gr-0005"}},
        {"unread within a search", QStringLiteral("customer 00"), {.refresh = true, .unread = true},
         {"cv-gen-0007"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Result<QList<MessageThread>> r = load(row.term, row.query);
        ASSERT_TRUE(r.isSuccess()) << r.getError().describe().toStdString();
        EXPECT_EQ(ids(r.value()), row.found);
    }
    // An unescaped & would end the parameter's value and a # would start the URL's fragment, so
    // the term arrives as one value only if both are percent-encoded.
    const QJsonArray searched = requestsOf(QStringLiteral("& sons #2"));
    ASSERT_EQ(searched.size(), 1);
    EXPECT_EQ(queryValue(searched[0], "searchTerm"), QStringLiteral("& sons #2"));
}

// One bad entry must not cost the user the page: the load still succeeds and the readable rows
// keep their order, here going from tx-lc-0006 straight to tx-sms-0008.
TEST_F(MessagesServiceTest, EntriesThatCannotBeReadAreLeftOutOfThePage)
{
    signInIsolated(kTexterEmail, kTexterPassword);
    const Result<QList<MessageThread>> r = load({});
    ASSERT_TRUE(r.isSuccess());
    EXPECT_EQ(ids(r.value()), (QStringList{"tx-sms-0001", "tx-wa-0002", "tx-ig-0003", "tx-fb-0004", "tx-gr-0005",
                                           "tx-lc-0006", "tx-sms-0008"}));
    // Missing dates are no reason to drop a row. This one stays in the list with both dates empty,
    // and without a pin date it counts as not pinned.
    const MessageThread* broken = find(r.value(), "tx-sms-0008");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->lastMessageDate);
    EXPECT_FALSE(broken->pinedAt);
    EXPECT_FALSE(broken->isPinned);
}

TEST_F(MessagesServiceTest, MessagesWithAttachmentsRepliesAndOlderPages)
{
    signInIsolated();
    const Result<QList<Message>> page = messagesOf("cv-sms-0001");
    ASSERT_TRUE(page.isSuccess()) << page.getError().describe().toStdString();
    ASSERT_EQ(page.value().size(), 3);
    // Messages come newest first, so index 0 is the third message and a higher index is an older
    // one.
    EXPECT_EQ(page.value()[0].id, QStringLiteral("ms-0001-3"));
    ASSERT_TRUE(page.value()[0].messageReply);
    EXPECT_EQ(page.value()[0].messageReply->id, QStringLiteral("ms-0001-1"));
    // The creation date stays as the service's text, with its six decimals and offset. The same
    // text is handed back below as the cursor for older messages.
    EXPECT_EQ(page.value()[1].createdAt, QStringLiteral("2024-06-03T14:01:30.250000+00:00"));
    // Loading the page also gathers its attachments into this shared list, so it has to be read
    // after the load.
    const std::shared_ptr<QList<Media>> medias = repo->conversationMedias();
    ASSERT_EQ(medias->size(), 2);
    EXPECT_EQ(medias->at(0).type, QStringLiteral("image/jpeg"));
    EXPECT_EQ(medias->at(1).type, QStringLiteral("application/pdf"));

    // The cursor is the middle message of the three, not the last. The answer leaves out the
    // cursor itself and everything newer, so just ms-0001-1 remains.
    const Message& oldestShown = page.value()[1];
    const Result<QList<Message>> older =
        messagesOf("cv-sms-0001", {.lastMessageDate = oldestShown.createdAt, .lastMessageUuid = oldestShown.id});
    ASSERT_TRUE(older.isSuccess());
    ASSERT_EQ(older.value().size(), 1);
    EXPECT_EQ(older.value()[0].id, QStringLiteral("ms-0001-1"));

    const Result<QList<Message>> fb = messagesOf("cv-fb-0004");
    ASSERT_TRUE(fb.isSuccess()) << "every date of a message parses";
    EXPECT_EQ(fb.value().size(), 2);

    const Result<QList<Message>> unknown = messagesOf("cv-none");
    // A refusal by the service arrives as an error result that keeps the HTTP status, not as an
    // empty page.
    ASSERT_TRUE(unknown.isError());
    EXPECT_EQ(unknown.getError().as<ServerException>()->code(), 404);
}

// Sends one message with two files and four without, compares them with the service's record, then
// tries two messages the service refuses.
TEST_F(MessagesServiceTest, SendingOnEveryChannelWithAttachments)
{
    signInIsolated();
    // The 8 signature bytes and 64 filler bytes make the 72 checked as the upload's size. The
    // signature's length is given explicitly, so the array does not depend on a terminating zero.
    const QStringList files{file("photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p')),
                            file("quote.pdf", "%PDF-1.4 quote")};
    const Result<std::optional<QString>> sms = send("sms", "cv-sms-0001", files, QStringLiteral("Quote attached"));
    ASSERT_TRUE(sms.isSuccess()) << sms.getError().describe().toStdString();
    ASSERT_TRUE(sms.value());

    // The accents and inverted marks put characters outside ASCII into the text of each of these
    // messages.
    for (auto [channel, conversation] : std::vector<std::pair<const char*, const char*>>{
             {"whatsapp", "cv-wa-0002"}, {"facebook", "cv-fb-0004"}, {"instagram", "cv-ig-0003"}, {"livechat", "cv-lc-0006"}}) {
        SCOPED_TRACE(channel);
        const Result<std::optional<QString>> r = send(channel, conversation, {}, QStringLiteral("Señor, ¿mañana?"));
        ASSERT_TRUE(r.isSuccess()) << r.getError().describe().toStdString();
    }

    const QJsonObject seen = inspect();
    const QJsonArray sent = seen[QStringLiteral("sent")].toArray();
    // One SMS and the four messages of the loop, in sending order.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0][QStringLiteral("type")].toString(), QStringLiteral("sms"));
    EXPECT_EQ(sent[0][QStringLiteral("provider")].toString(), QStringLiteral("bandwidth"));
    // Index 2 is the second message of the loop. The app calls the channel "facebook", while the
    // request has to name the provider "facebook_messenger".
    EXPECT_EQ(sent[2][QStringLiteral("provider")].toString(), QStringLiteral("facebook_messenger"));
    const QJsonArray uploads = seen[QStringLiteral("uploads")].toArray();
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0][QStringLiteral("filename")].toString(), QStringLiteral("photo.png"));
    EXPECT_EQ(uploads[0][QStringLiteral("size")].toInt(), 72);
    // The message refers to its files by the ids the uploads returned, in the order the files were
    // given, so the uploads have to be finished before the message goes out.
    EXPECT_EQ(sent[0][QStringLiteral("medias")].toArray(),
              (QJsonArray{uploads[0][QStringLiteral("id")], uploads[1][QStringLiteral("id")]}));

    const Result<QList<Message>> page = messagesOf("cv-sms-0001");
    ASSERT_TRUE(page.isSuccess());
    // The id returned by the send is that of the newest message, which proves that the service
    // stored it and did not merely accept the request.
    EXPECT_EQ(page.value()[0].id, *sms.value());
    EXPECT_EQ(page.value()[0].messageText, QStringLiteral("Quote attached"));
    ASSERT_TRUE(page.value()[0].medias);
    EXPECT_EQ(page.value()[0].medias->size(), 2);

    // The service refuses a message on a channel it does not know.
    const Result<std::optional<QString>> unknown = send("google_review", "cv-gr-0005", {}, QStringLiteral("Thanks"));
    ASSERT_TRUE(unknown.isError());
    EXPECT_EQ(unknown.getError().as<ServerException>()->code(), 400);
    EXPECT_EQ(unknown.getError().as<ServerException>()->message(), CustomLocalizationsDelegate::stringsBase->badRequest());
    // A text too long: the service's validation text, localized.
    const Result<std::optional<QString>> tooLong = send("sms", "cv-sms-0001", {}, QString(501, QLatin1Char('x')));
    ASSERT_TRUE(tooLong.isError());
    EXPECT_EQ(tooLong.getError().as<ServerException>()->message(),
              CustomLocalizationsDelegate::stringsBase->longTextMessage());
    // Five accepted and two refused make seven, so the service's `sent` list counts the bodies it
    // received, including those it turned down.
    EXPECT_EQ(inspect()[QStringLiteral("sent")].toArray().size(), 7) << "both reached the service";
}

// Uploads come before the message, so a failed one must stop the send: otherwise the recipient
// would get the text without its files.
TEST_F(MessagesServiceTest, AFailedUploadSendsNothingAndTheSameSendWorksAfterwards)
{
    signInIsolated();
    const QStringList files{file("a.jpg", "jpeg data"), file("b.pdf", "%PDF-1.4")};
    // The fault applies to one request only. The next upload would succeed again, so each failing
    // attempt in this test needs a fault of its own.
    fault("upload", 500);
    const Result<std::optional<QString>> failed = send("sms", "cv-sms-0001", files, QStringLiteral("Two files"));
    ASSERT_TRUE(failed.isError());
    // Refused as any request is: the status and the text a user reads.
    ASSERT_TRUE(failed.getError().as<ServerException>());
    EXPECT_EQ(failed.getError().as<ServerException>()->code(), 500);
    EXPECT_EQ(failed.getError().as<ServerException>()->message(),
              CustomLocalizationsDelegate::stringsBase->internalServerError());
    EXPECT_TRUE(inspect()[QStringLiteral("sent")].toArray().isEmpty());

    // A success status other than 201 is no upload either.
    fault("upload", 200);
    const Result<std::optional<QString>> notCreated = send("sms", "cv-sms-0001", files, QStringLiteral("Two files"));
    ASSERT_TRUE(notCreated.isError());
    // The error carries the status as received, so code 200 can appear in an error here.
    EXPECT_EQ(notCreated.getError().as<ServerException>()->code(), 200);
    EXPECT_TRUE(inspect()[QStringLiteral("sent")].toArray().isEmpty());

    // Both faults are used up. Exactly two attachments in the one message show that nothing from
    // the two failed attempts is carried into this one.
    const Result<std::optional<QString>> sent = send("sms", "cv-sms-0001", files, QStringLiteral("Two files"));
    ASSERT_TRUE(sent.isSuccess()) << sent.getError().describe().toStdString();
    const QJsonArray bodies = inspect()[QStringLiteral("sent")].toArray();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0][QStringLiteral("medias")].toArray().size(), 2);
    EXPECT_EQ(bodies[0][QStringLiteral("messageText")].toString(), QStringLiteral("Two files"));
}

// An upload meets the expired token first, so it must recover the way other requests do: renew the
// token, repeat itself and let the message follow.
TEST_F(MessagesServiceTest, AnUploadAfterTheTokenExpiredRenewsItAndGoesOut)
{
    signInIsolated();
    // Kept because `accessToken()` answers the new token after the renewal, and the checks below
    // need the old one.
    const QString first = accessToken();
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), first}});
    const QStringList files{file("shop.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'p'))};
    const Result<std::optional<QString>> sent = send("sms", "cv-sms-0001", files, QStringLiteral("After lunch"));
    ASSERT_TRUE(sent.isSuccess()) << sent.getError().describe().toStdString();
    // The upload and the message together cost a single renewal, since the message already goes
    // out with the new token.
    EXPECT_EQ(refreshCount(first), 1);
    EXPECT_NE(accessToken(), first);
    const QJsonObject seen = inspect();
    // The attempt refused for its token leaves no upload behind; only the repeated one is
    // recorded, and its id is the one the message uses.
    ASSERT_EQ(seen[QStringLiteral("uploads")].toArray().size(), 1);
    const QJsonArray bodies = seen[QStringLiteral("sent")].toArray();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0][QStringLiteral("medias")].toArray(), QJsonArray{seen[QStringLiteral("uploads")][0][QStringLiteral("id")]});
}

TEST_F(MessagesServiceTest, PinsUnreadMarksAndDeletes)
{
    signInIsolated();
    // Fills the list the repository holds, whose entries are examined after pinning and marking.
    ASSERT_TRUE(load({}).isSuccess());
    const Result<bool> pinned = await<bool>([&](auto done) { repo->pinUnpinMessageThread(QStringLiteral("cv-gen-0003"), done); });
    ASSERT_TRUE(pinned.isSuccess()) << pinned.getError().describe().toStdString();
    EXPECT_TRUE(pinned.value());
    const QList<MessageThread> held = repo->getConversationEntriesFromCache();
    // Pinning also moves the thread: it lands behind the threads already pinned and before the
    // first unpinned one, which the two neighbours show.
    const qsizetype at = ids(held).indexOf(QStringLiteral("cv-gen-0003"));
    ASSERT_GE(at, 0);
    EXPECT_TRUE(held[at].isPinned);
    EXPECT_TRUE(held[at - 1].isPinned) << "it ends the pinned group";
    EXPECT_FALSE(held[at + 1].isPinned);

    // The first attempt is refused and must leave the held thread unmarked; the second, with the
    // fault used up, goes through.
    fault("unread", 500);
    const Result<bool> refused = await<bool>([&](auto done) { repo->markAsUnread(QStringLiteral("cv-gen-0004"), done); });
    ASSERT_TRUE(refused.isError());
    EXPECT_FALSE(find(repo->getConversationEntriesFromCache(), "cv-gen-0004")->markedUnread);
    const Result<bool> marked = await<bool>([&](auto done) { repo->markAsUnread(QStringLiteral("cv-gen-0004"), done); });
    ASSERT_TRUE(marked.isSuccess());

    const Result<bool> deleted = await<bool>(
        [&](auto done) { repo->deleteThread({QStringLiteral("cv-gen-0001"), QStringLiteral("cv-gen-0002")}, done); });
    ASSERT_TRUE(deleted.isSuccess()) << deleted.getError().describe().toStdString();
    EXPECT_TRUE(deleted.value());

    const QJsonArray conversations = inspect()[QStringLiteral("conversations")].toArray();
    // The starting values make a missing row visible: -1 means conversation 4 was not listed at
    // all, and `gone` turns false as soon as either deleted id appears.
    int unreadOf4 = -1;
    bool pinnedOn3 = false, gone = true;
    for (const QJsonValue& c : conversations) {
        const QString id = c[QStringLiteral("id")].toString();
        if (id == QLatin1String("cv-gen-0003")) pinnedOn3 = !c[QStringLiteral("pinedAt")].isNull();
        if (id == QLatin1String("cv-gen-0004")) unreadOf4 = c[QStringLiteral("totalUnread")].toInt();
        if (id == QLatin1String("cv-gen-0001") || id == QLatin1String("cv-gen-0002")) gone = false;
    }
    EXPECT_TRUE(pinnedOn3);
    EXPECT_EQ(unreadOf4, 1);
    EXPECT_TRUE(gone);

    const Result<bool> messageDeleted =
        await<bool>([&](auto done) { repo->deleteMessage({QStringLiteral("ms-0001-2")}, done); });
    ASSERT_TRUE(messageDeleted.isSuccess()) << messageDeleted.getError().describe().toStdString();
    // The conversation had three messages, so deleting one leaves two.
    EXPECT_EQ(messagesOf("cv-sms-0001").value().size(), 2);
}

TEST_F(MessagesServiceTest, TheUnreadTotalAndTheCampaignStatus)
{
    signInIsolated();
    std::optional<int> total;
    // The callback receives just a number and no error, so a failed request can be told only by
    // which number arrives.
    repo->getCountUnreadThread([&](int n) { total = n; });
    ASSERT_TRUE(waitUntil([&] { return total.has_value(); }));
    EXPECT_EQ(*total, 8);

    // Not answered is not read: the last count stays, until the account's
    // memory is forgotten.
    for (const bool forgotten : {false, true}) {
        SCOPED_TRACE(forgotten ? "after cleanCache" : "the count known");
        if (forgotten) repo->cleanCache();
        fault("total", 500);
        // Emptied so that the wait below ends with the new answer and not with the one from the
        // previous request.
        total.reset();
        repo->getCountUnreadThread([&](int n) { total = n; });
        ASSERT_TRUE(waitUntil([&] { return total.has_value(); }));
        // With a count remembered the failed request answers 8 again; after `cleanCache` nothing
        // is remembered and it answers 0.
        EXPECT_EQ(*total, forgotten ? 0 : 8);
    }

    const Result<QJsonObject> campaign = await<QJsonObject>([&](auto done) { repo->checkCampaignApprovalStatus(done); });
    ASSERT_TRUE(campaign.isSuccess());
    EXPECT_EQ(campaign.value()[QStringLiteral("campaign_status")].toString(), QStringLiteral("approved"));
    // The second question is answered from the first one's result: the service counts a single
    // campaign call.
    ASSERT_TRUE(await<QJsonObject>([&](auto done) { repo->checkCampaignApprovalStatus(done); }).isSuccess());
    EXPECT_EQ(inspect()[QStringLiteral("calls")][QStringLiteral("campaign")].toInt(), 1);
}

TEST_F(MessagesServiceTest, TheChecksNeverRefreshTheToken)
{
    signInIsolated();
    // Renewals are compared with this starting count, so the checks do not rely on it being zero.
    const int refreshes = refreshCount(accessToken());
    controlCall("POST", ApiRoute("/_test/tokens/expire"), {{QStringLiteral("token"), accessToken()}});
    // Calls the API directly, past the repository, to see the raw error: an expired token ends in
    // the unrecovered code with no renewal tried.
    auto out = run<QJsonObject>([&](auto ok, auto fail) {
        messageApi->checkCampaignApprovalStatus(QString::fromUtf8(kDemoDomain), ok, fail);
    });
    ASSERT_TRUE(out.error);
    ASSERT_TRUE(out.error->as<ServerException>());
    EXPECT_EQ(out.error->as<ServerException>()->code(), ServerException::kUnauthorizedUnrecovered);
    EXPECT_EQ(refreshCount(accessToken()), refreshes);

    // A request with the token recovery refreshes and goes through.
    std::optional<int> total;
    repo->getCountUnreadThread([&](int n) { total = n; });
    ASSERT_TRUE(waitUntil([&] { return total.has_value(); }));
    EXPECT_EQ(*total, 8);
    // Asked with the new token, the count still includes the renewal that produced it, so it
    // follows the session and not a single token.
    EXPECT_EQ(refreshCount(accessToken()), refreshes + 1);
}

TEST_F(MessagesServiceTest, ProviderChecks)
{
    signInIsolated();
    const Result<QList<QJsonObject>> auth = await<QList<QJsonObject>>([&](auto done) { repo->checkProviderAuthStatus(done); });
    ASSERT_TRUE(auth.isSuccess());
    ASSERT_EQ(auth.value().size(), 3);
    EXPECT_EQ(auth.value()[0][QStringLiteral("provider")].toString(), QStringLiteral("facebook_messenger"));
    EXPECT_TRUE(auth.value()[0][QStringLiteral("authenticated")].toBool());
    EXPECT_FALSE(auth.value()[1][QStringLiteral("authenticated")].toBool());

    // Two providers are asked about and one comes back, so an answer has to be matched by its
    // provider name and not by its position in the question.
    const Result<QList<QJsonObject>> timeouts = await<QList<QJsonObject>>([&](auto done) {
        repo->checkProviderTimeOut(QStringLiteral("cv-wa-0002"), {QStringLiteral("whatsapp"), QStringLiteral("instagram")},
                                   done);
    });
    ASSERT_TRUE(timeouts.isSuccess());
    ASSERT_EQ(timeouts.value().size(), 1) << "instagram is no provider of that conversation";
    EXPECT_TRUE(timeouts.value()[0][QStringLiteral("isTimeOutReached")].toBool());

    const Result<QList<QJsonObject>> messenger = await<QList<QJsonObject>>([&](auto done) {
        repo->checkProviderTimeOut(QStringLiteral("cv-fb-0004"), {QStringLiteral("facebook_messenger")}, done);
    });
    ASSERT_TRUE(messenger.isSuccess());
    ASSERT_EQ(messenger.value().size(), 1);
    EXPECT_EQ(messenger.value()[0][QStringLiteral("provider")].toString(), QStringLiteral("facebook_messenger"));
}

TEST_F(MessagesServiceTest, NewConversationsAreLookedUpBeforeTheyAreCreated)
{
    signInIsolated();
    auto create = [&](const char* number, const char* local) {
        // The outer optional tells whether the callback ran, the inner one whether there is a
        // conversation. An empty id still fills the outer one, so a refusal ends the wait instead
        // of running into the timeout.
        std::optional<std::optional<QString>> out;
        repo->createNewConversation(QStringLiteral("New customer"), QString::fromUtf8(number), QString::fromUtf8(local),
                                    [&](std::optional<QString> id) { out = id; });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or(std::nullopt);
    };
    // The customer's number already has a conversation, and it is found although the local number
    // asked for differs from that conversation's own.
    EXPECT_EQ(create("+12125550142", "ln-2"), QStringLiteral("cv-sms-0001")) << "another number's conversation";
    const std::optional<QString> created = create("+13055557777", "ln-2");
    ASSERT_TRUE(created);
    EXPECT_EQ(create("+13055557777", "ln-2"), created) << "found the second time";
    // Of the three calls so far only the second had to create; the first and third were answered
    // by the lookup. The count is read before the refused number is tried.
    EXPECT_EQ(inspect()[QStringLiteral("calls")][QStringLiteral("create")].toInt(), 1);
    EXPECT_EQ(create("12", "ln-2"), std::nullopt) << "refused by the service";
}

TEST_F(MessagesServiceTest, TemplatesAndTheFavouriteNumber)
{
    signInIsolated();
    // Set before the templates are loaded, because their `fits` flag is judged against this
    // length.
    tokens->msgLength = 100;
    const Result<QList<MessageTemplateModel>> templates =
        await<QList<MessageTemplateModel>>([&](auto done) { repo->getMessageTemplates(done); });
    ASSERT_TRUE(templates.isSuccess()) << templates.getError().describe().toStdString();
    ASSERT_EQ(templates.value().size(), 3);
    EXPECT_TRUE(templates.value()[0].fits);
    EXPECT_FALSE(templates.value()[1].fits);
    EXPECT_EQ(templates.value()[2].messageTitle, QString::fromUtf8("Confirmaci\xC3\xB3n"));

    User user;
    user.email = QString::fromUtf8(kDemoEmail);
    user.name = QStringLiteral("Dana");
    user.lastName = QStringLiteral("Demo");
    // The call below is handed numbers and extensions but no user, so the user store is given one
    // first.
    userDao->user = user;
    const Destination main{QStringLiteral("d-1"), QStringLiteral("+13055550100")};
    const Destination service{QStringLiteral("d-2"), QStringLiteral("+13055550200")};
    const Result<bool> saved = await<bool>([&](auto done) {
        repo->changeFavoriteNumber(service, {main, service},
                                   {Extension{QStringLiteral("e-1"), QStringLiteral("1001"), std::nullopt, {}}}, done);
    });
    ASSERT_TRUE(saved.isSuccess()) << saved.getError().describe().toStdString();
    const QJsonArray profiles = inspect()[QStringLiteral("profiles")].toArray();
    ASSERT_EQ(profiles.size(), 1);
    // The saved profile lists both numbers in the order given, and the favourite flag sits on the
    // second, the one passed as the first argument.
    const QJsonArray destinations = profiles[0][QStringLiteral("usersDestinations")].toArray();
    ASSERT_EQ(destinations.size(), 2);
    EXPECT_TRUE(destinations[1][QStringLiteral("isFavorite")].toBool());
    EXPECT_EQ(destinations[1][QStringLiteral("destination")][QStringLiteral("destinationUuid")].toString(),
              QStringLiteral("d-2"));
}

} // namespace
