#include "message_fakes.h"

#include "data/converters/message_sms_converter.h"
#include "domain/exceptions/type_error.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using C = MessageSmsConverter;

// A conversation in the service's form with one member replaced (or added).
QJsonObject thread(const char* key = nullptr, const QJsonValue& value = QJsonValue::Undefined)
{
    QJsonObject o = jsonObject(R"({"id": "cv-1", "hasInbound": true, "totalUnread": 2,
        "lastMessageText": "Hi", "lastMessageDate": "2024-06-03T14:05:09.123Z",
        "externalName": "Alice", "externalPhoneNumber": "+12125550142",
        "availableProviders": ["bandwidth"], "channels": ["sms"], "lastMessageChannel": "sms"})");
    if (key) {
        if (value.isUndefined()) o.remove(QString::fromUtf8(key));
        else o.insert(QString::fromUtf8(key), value);
    }
    return o;
}

TEST(MessageConverterTest, ConversationsOfTheServiceForm)
{
    struct Row {
        const char* what;
        QJsonObject json;
        bool read;  // a conversation comes out
        std::function<void(const MessageThread&)> check;
    };
    const std::vector<Row> rows = {
        {"a whole conversation", thread(), true,
         [](const MessageThread& t) {
             EXPECT_EQ(t.id, QStringLiteral("cv-1"));
             EXPECT_TRUE(t.hasInbound);
             EXPECT_EQ(t.totalUnread, 2);
             EXPECT_FALSE(t.isPinned);
             EXPECT_FALSE(t.markedUnread);
             EXPECT_EQ(t.channels, QStringList{QStringLiteral("sms")});
         }},
        {"an id that is a number", thread("id", 12345), false, {}},
        {"a text member of another type", thread("lastMessageText", 5), false, {}},
        {"hasInbound that is not a bool", thread("hasInbound", QStringLiteral("yes")), false, {}},
        {"totalUnread as text", thread("totalUnread", QStringLiteral("3")), false, {}},
        {"totalUnread with a fraction", thread("totalUnread", 2.5), false, {}},
        {"totalUnread beyond int", thread("totalUnread", 1e12), false, {}},
        {"totalUnread null", thread("totalUnread", QJsonValue::Null), true,
         [](const MessageThread& t) { EXPECT_EQ(t.totalUnread, 0); }},
        {"providers that are not a list", thread("availableProviders", QStringLiteral("sms")), false, {}},
        {"providers of any value", thread("availableProviders", QJsonArray{1, QStringLiteral("sms"), true}), true,
         [](const MessageThread& t) {
             EXPECT_EQ(t.availableProviders, (QStringList{QStringLiteral("1"), QStringLiteral("sms"), QStringLiteral("true")}));
         }},
        {"no lists", thread("channels"), true, [](const MessageThread& t) { EXPECT_TRUE(t.channels.isEmpty()); }},
        {"a pin date that is not a date", thread("pinedAt", QStringLiteral("yesterday")), true,
         [](const MessageThread& t) {
             EXPECT_FALSE(t.pinedAt);
             EXPECT_FALSE(t.isPinned);
         }},
        {"a pin date that is a number", thread("pinedAt", 20240603), false, {}},
        {"a pin date with an offset", thread("pinedAt", QStringLiteral("2024-05-20T09:00:00+02:00")), true,
         [](const MessageThread& t) {
             ASSERT_TRUE(t.pinedAt);
             EXPECT_TRUE(t.isPinned);
             EXPECT_EQ(t.pinedAt->offsetFromUtc(), 7200) << "the zone it was written in";
             EXPECT_EQ(t.pinedAt->toUTC().time(), QTime(7, 0));
         }},
        {"a last date in UTC", thread(), true,
         [](const MessageThread& t) {
             ASSERT_TRUE(t.lastMessageDate);
             EXPECT_EQ(t.lastMessageDate->timeSpec(), Qt::LocalTime);
             EXPECT_EQ(*t.lastMessageDate, QDateTime(QDate(2024, 6, 3), QTime(14, 5, 9, 123), Qt::UTC));
             EXPECT_EQ(t.lastMessageDateMicroseconds, 0);
         }},
        {"a last date with microseconds", thread("lastMessageDate", QStringLiteral("2024-06-03T14:05:09.123456+00:00")),
         true,
         [](const MessageThread& t) {
             ASSERT_TRUE(t.lastMessageDate);
             EXPECT_EQ(t.lastMessageDate->time().msec(), 123);
             EXPECT_EQ(t.lastMessageDateMicroseconds, 456);
         }},
        {"a last date that is not a date", thread("lastMessageDate", QStringLiteral("not a date")), true,
         [](const MessageThread& t) { EXPECT_FALSE(t.lastMessageDate); }},
        {"an empty object", QJsonObject(), true,
         [](const MessageThread& t) {
             EXPECT_FALSE(t.id);
             EXPECT_FALSE(t.hasInbound);
             EXPECT_TRUE(t.availableProviders.isEmpty());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<MessageThread> t = C::messageThreadFromJson(row.json);
        ASSERT_EQ(t.has_value(), row.read);
        if (t && row.check) row.check(*t);
    }
}

TEST(MessageConverterTest, TheCacheFormKeepsTheLocalTimeAndTheMicroseconds)
{
    const std::optional<MessageThread> read =
        C::messageThreadFromJson(thread("lastMessageDate", QStringLiteral("2024-06-03T14:05:09.123456Z")));
    ASSERT_TRUE(read);
    MessageThread t = *read;
    t.pinedAt = QDateTime(QDate(2024, 5, 20), QTime(9, 0), Qt::UTC);
    t.isPinned = true;
    t.markedUnread = true;

    const QJsonObject cached = C::messageThreadToJson(t);
    EXPECT_EQ(cached.size(), 20);
    EXPECT_FALSE(cached.contains(QStringLiteral("isPinned")));
    EXPECT_FALSE(cached.contains(QStringLiteral("markedUnread")));
    EXPECT_EQ(cached[QStringLiteral("pinedAt")].toString(), QStringLiteral("2024-05-20T09:00:00.000Z"));
    const QString written = cached[QStringLiteral("lastMessageDate")].toString();
    EXPECT_FALSE(written.endsWith(QLatin1Char('Z'))) << written.toStdString();
    EXPECT_TRUE(written.endsWith(QStringLiteral(".123456"))) << written.toStdString();
    EXPECT_EQ(cached[QStringLiteral("id")].toString(), QStringLiteral("cv-1"));
    EXPECT_TRUE(cached[QStringLiteral("profilePhoto")].isNull());

    const std::optional<MessageThread> back = C::messageThreadFromLocalJson(cached);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lastMessageDate, t.lastMessageDate);
    EXPECT_EQ(back->lastMessageDate->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back->lastMessageDateMicroseconds, 456);
    EXPECT_TRUE(back->isPinned) << "from the pin date";
    EXPECT_FALSE(back->markedUnread);
    MessageThread expected = t;
    expected.markedUnread = false;
    EXPECT_EQ(*back, expected);

    // The service's reader moves a local time written without a zone to
    // local time, which it already is: the same time again.
    EXPECT_EQ(C::messageThreadFromJson(cached)->lastMessageDate, t.lastMessageDate);
}

TEST(MessageConverterTest, TheMicrosecondsFollowTheMillisecondsWhateverTheYearsWidth)
{
    for (const char* date : {"2024-06-03T14:05:09.123456+01:00", "20240-06-03T14:05:09.123452+01:00",
                             "0999-06-03T14:05:09.123452Z"}) {
        SCOPED_TRACE(date);
        const std::optional<MessageThread> read = C::messageThreadFromJson(thread("lastMessageDate", QString::fromLatin1(date)));
        ASSERT_TRUE(read);
        const QJsonObject cached = C::messageThreadToJson(*read);
        const std::optional<MessageThread> back = C::messageThreadFromLocalJson(cached);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->lastMessageDate, read->lastMessageDate) << cached[QStringLiteral("lastMessageDate")].toString().toStdString();
        EXPECT_EQ(back->lastMessageDateMicroseconds, read->lastMessageDateMicroseconds);
        EXPECT_EQ(C::messageThreadToJson(*back), cached);
    }
}

TEST(MessageConverterTest, CloneClearsTheUnreadMarkOnly)
{
    MessageThread t = *C::messageThreadFromJson(thread("pinedAt", QStringLiteral("2024-05-20T09:00:00Z")));
    t.markedUnread = true;
    t.isPinned = false;  // unpinned in memory since it was read
    const MessageThread copy = MessageThread::clone(t);
    EXPECT_FALSE(copy.markedUnread);
    EXPECT_FALSE(copy.isPinned);
    EXPECT_EQ(copy.pinedAt, t.pinedAt);
    EXPECT_EQ(copy.channels, t.channels);
}

TEST(MessageConverterTest, Messages)
{
    const QDateTime before = QDateTime::currentDateTime();
    struct Row {
        const char* what;
        const char* json;
        bool read;
        std::function<void(const Message&)> check;
    };
    const std::vector<Row> rows = {
        {"no dates at all", R"({"id": "m1", "messageText": "Hi"})", true,
         [&](const Message& m) {
             EXPECT_GE(m.clientDate, before);
             EXPECT_LE(m.clientDate, QDateTime::currentDateTime());
             EXPECT_FALSE(m.createdAt);
             EXPECT_FALSE(m.scheduled);
             EXPECT_FALSE(m.medias) << "absent, not empty";
         }},
        {"createdAt (not the service's key) only", R"({"createdAt": "2024-06-01T12:00:00Z"})", true,
         [](const Message& m) { EXPECT_FALSE(m.createdAt); }},
        {"the creation date as sent", R"({"cratedAt": "2024-06-01T12:00:00.250000+00:00", "clientDate": "2024-06-01T11:59:59Z"})",
         true,
         [](const Message& m) {
             EXPECT_EQ(m.createdAt, QStringLiteral("2024-06-01T12:00:00.250000+00:00"));
             EXPECT_EQ(m.clientDate, QDateTime(QDate(2024, 6, 1), QTime(11, 59, 59), Qt::UTC));
             EXPECT_EQ(m.clientDate.timeSpec(), Qt::LocalTime);
         }},
        {"the client date stands in for the creation date", R"({"clientDate": "2024-06-01T11:59:59Z"})", true,
         [](const Message& m) { EXPECT_EQ(m.createdAt, QStringLiteral("2024-06-01T11:59:59Z")); }},
        {"a read date that is not a date", R"({"readAt": "soon"})", false, {}},
        {"a client date that is not a date", R"({"clientDate": "2024-13-01T00:00:00Z"})", false, {}},
        {"a client date that is a number", R"({"clientDate": 1717243200})", false, {}},
        {"a scheduled date that parses", R"({"scheduled": true, "scheduledSendDate": "2024-06-01T12:00:00Z"})", true,
         [](const Message& m) { EXPECT_TRUE(m.scheduled); }},
        {"scheduled as text", R"({"scheduled": "no"})", false, {}},
        {"a type that is not a text", R"({"type": 5})", false, {}},
        {"attachments", R"({"medias": [{"id": "md1", "type": "image/png", "url": "https://x/1.png", "filename": "1.png"}, {}]})",
         true,
         [](const Message& m) {
             ASSERT_TRUE(m.medias);
             ASSERT_EQ(m.medias->size(), 2);
             EXPECT_EQ(m.medias->at(0), (Media{QStringLiteral("md1"), QStringLiteral("image/png"), QStringLiteral("https://x/1.png"), false}));
             EXPECT_EQ(m.medias->at(1), Media{}) << "absent members are empty texts";
         }},
        {"an attachment that is not an object", R"({"medias": [1]})", false, {}},
        {"an attachment's file name that is not a text", R"({"medias": [{"filename": 5}]})", false, {}},
        {"an attachment's url that is not a text", R"({"medias": [{"url": null, "type": 3}]})", false, {}},
        {"the message answered", R"({"id": "m2", "messageReply": {"id": "m1", "messageText": "Quote", "clientDate": "2024-06-01T10:00:00Z"}})",
         true,
         [](const Message& m) {
             ASSERT_TRUE(m.messageReply);
             EXPECT_EQ(m.messageReply->id, QStringLiteral("m1"));
             EXPECT_EQ(m.messageReply->createdAt, QStringLiteral("2024-06-01T10:00:00Z"));
         }},
        {"an answered message that cannot be read", R"({"messageReply": {"readAt": "never"}})", false, {}},
        {"an answered message that is a text", R"({"messageReply": "m1"})", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            const Message m = C::messageFromJson(jsonObject(row.json));
            ASSERT_TRUE(row.read) << "read although it should fail";
            if (row.check) row.check(m);
        } catch (const TypeError&) {
            EXPECT_FALSE(row.read) << "failed although it should be read";
        }
    }
}

TEST(MessageConverterTest, Templates)
{
    const MessageTemplateModel t = C::messageTemplateModelFromJson(jsonObject(R"({"messageUuid": "t1", "messageTitle": "Late"})"));
    EXPECT_EQ(t.messageTitle, QStringLiteral("Late"));
    EXPECT_EQ(t.messageText, QString());
    EXPECT_TRUE(t.fits);
    EXPECT_THROW(C::messageTemplateModelFromJson(jsonObject(R"({"messageTitle": "Late"})")), TypeError);
    EXPECT_THROW(C::messageTemplateModelFromJson(jsonObject(R"({"messageUuid": null})")), TypeError);
    EXPECT_THROW(C::messageTemplateModelFromJson(jsonObject(R"({"messageUuid": "t1", "messageText": 4})")), TypeError);
}

TEST(MessageConverterTest, CursorDates)
{
    const QDateTime local(QDate(2024, 6, 3), QTime(10, 5, 9, 123));
    EXPECT_EQ(C::cursorDateText(local), QStringLiteral("2024-06-03 10:05:09.123"));
    EXPECT_EQ(C::cursorDateText(local, 456), QStringLiteral("2024-06-03 10:05:09.123456"));
    EXPECT_EQ(C::cursorDateText(local, 7), QStringLiteral("2024-06-03 10:05:09.123007"));
    EXPECT_EQ(C::cursorDateText(QDateTime(QDate(2024, 6, 3), QTime(0, 0))), QStringLiteral("2024-06-03 00:00:00.000"));

    EXPECT_EQ(C::subMillisecondMicroseconds(QStringLiteral("2024-06-03T14:05:09.123456+00:00")), 456);
    EXPECT_EQ(C::subMillisecondMicroseconds(QStringLiteral("2024-06-03T14:05:09.1234Z")), 400);
    EXPECT_EQ(C::subMillisecondMicroseconds(QStringLiteral("2024-06-03T14:05:09.5Z")), 0);
    EXPECT_EQ(C::subMillisecondMicroseconds(QStringLiteral("2024-06-03T14:05:09Z")), 0);
    EXPECT_EQ(C::subMillisecondMicroseconds(QStringLiteral("2024-06-03")), 0);
}

} // namespace
