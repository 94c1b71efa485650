#include "data/api/message_api_impl.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using Api = MessageAPIImpl;

const QDateTime kLocal(QDate(2024, 6, 3), QTime(10, 5, 9, 123));

TEST(MessageRoutesTest, ConversationListQueries)
{
    struct Row {
        const char* what;
        QString term;
        std::optional<ConversationCursor> cursor;
        bool unread;
        std::optional<MessageFilterType> filter;
        const char* target;
    };
    const std::vector<Row> rows = {
        {"nothing but the page size", {}, std::nullopt, false, std::nullopt,
         "/api/conversation/dom-1?itemsPerPage=30&sort=desc"},
        {"every option, in order", QStringLiteral("ann"), ConversationCursor{QStringLiteral("cv-9"), kLocal, 0}, true,
         MessageFilterType::whatsapp,
         "/api/conversation/dom-1?itemsPerPage=30&lastConversationUuid=cv-9&status=unread"
         "&lastMessageDate=2024-06-03%2010%3A05%3A09.123&searchTerm=ann&lastMessageChannel=whatsapp&sort=desc"},
        {"a cursor date with microseconds", {}, ConversationCursor{QStringLiteral("cv-9"), kLocal, 456}, false,
         std::nullopt,
         "/api/conversation/dom-1?itemsPerPage=30&lastConversationUuid=cv-9"
         "&lastMessageDate=2024-06-03%2010%3A05%3A09.123456&sort=desc"},
        {"a cursor without id or date", {}, ConversationCursor{}, false, std::nullopt,
         "/api/conversation/dom-1?itemsPerPage=30&sort=desc"},
        {"a cursor without a date", {}, ConversationCursor{QStringLiteral("cv-9"), std::nullopt, 0}, false,
         std::nullopt, "/api/conversation/dom-1?itemsPerPage=30&lastConversationUuid=cv-9&sort=desc"},
        {"a search with & and #: one parameter", QStringLiteral("a&status=unread #2"), std::nullopt, false,
         std::nullopt,
         "/api/conversation/dom-1?itemsPerPage=30&searchTerm=a%26status%3Dunread%20%232&sort=desc"},
        {"a search with a plus sign", QStringLiteral("+1 305"), std::nullopt, false, std::nullopt,
         "/api/conversation/dom-1?itemsPerPage=30&searchTerm=%2B1%20305&sort=desc"},
        {"the channel filter of Messenger", {}, std::nullopt, false, MessageFilterType::facebook_messenger,
         "/api/conversation/dom-1?itemsPerPage=30&lastMessageChannel=facebook_messenger&sort=desc"},
        {"google reviews", {}, std::nullopt, false, MessageFilterType::google_review,
         "/api/conversation/dom-1?itemsPerPage=30&lastMessageChannel=google_review&sort=desc"},
        {"all is no channel", {}, std::nullopt, false, MessageFilterType::all,
         "/api/conversation/dom-1?itemsPerPage=30&sort=desc"},
        {"unread is no channel", {}, std::nullopt, false, MessageFilterType::unread,
         "/api/conversation/dom-1?itemsPerPage=30&sort=desc"},
        {"pinned is no channel", {}, std::nullopt, false, MessageFilterType::pinned,
         "/api/conversation/dom-1?itemsPerPage=30&sort=desc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ApiRoute route = Api::conversationEntriesRoute(QStringLiteral("dom-1"), 30, row.term, row.cursor,
                                                             row.unread, row.filter);
        EXPECT_EQ(route.target().toStdString(), std::string(row.target));
        EXPECT_EQ(route.pattern(), QStringLiteral("/api/conversation/{domainUuid}"));
    }
    // What the service reads back: the whole search text in one value.
    const ApiRoute route = Api::conversationEntriesRoute(QStringLiteral("dom-1"), 30, QStringLiteral("a&b=c #d+e"),
                                                         std::nullopt, false, std::nullopt);
    const QUrlQuery query(route.queryText().mid(1));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("searchTerm"), QUrl::FullyDecoded), QStringLiteral("a&b=c #d+e"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("b")));
}

TEST(MessageRoutesTest, MessageQueries)
{
    struct Row {
        const char* what;
        std::optional<QString> date;
        std::optional<QString> uuid;
        const char* target;
    };
    const std::vector<Row> rows = {
        {"the first page", std::nullopt, std::nullopt, "/api/conversation-message/dom-1/cv%201?itemsPerPage=50&sort=desc"},
        {"empty cursors are not sent", QString(), QString(),
         "/api/conversation-message/dom-1/cv%201?itemsPerPage=50&sort=desc"},
        {"the oldest message shown", QStringLiteral("2024-06-03T14:05:09.123456+00:00"), QStringLiteral("ms-1"),
         "/api/conversation-message/dom-1/cv%201?itemsPerPage=50"
         "&lastMessageDate=2024-06-03T14%3A05%3A09.123456%2B00%3A00&lastMessageUuid=ms-1&sort=desc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ApiRoute route =
            Api::conversationMessagesRoute(QStringLiteral("dom-1"), QStringLiteral("cv 1"), 50, row.date, row.uuid);
        EXPECT_EQ(route.target().toStdString(), std::string(row.target));
    }
}

} // namespace
