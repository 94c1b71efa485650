#include "data/converters/message_sms_converter.h"

#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"

#include <QJsonArray>
#include <QRegularExpression>

using J = JsonFields;
using V = JsonTextValues;

namespace {

bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

// A date-time member read leniently: none when absent or when the text is
// not a date-time; TypeError when it is not a text.
std::optional<QDateTime> lenientDate(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = J::optionalText(json, key);
    if (!text) return std::nullopt;
    return V::parseIsoDateTime(*text);
}

// A date-time member that must parse when present.
std::optional<QString> strictDateText(const QJsonObject& json, const QString& key)
{
    const std::optional<QString> text = J::optionalText(json, key);
    if (text && !V::parseIsoDateTime(*text))
        throw TypeError(QStringLiteral("\"%1\" is not a date-time").arg(key));
    return text;
}

QStringList textListOrEmpty(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (absent(v)) return {};
    return J::textList(J::requiredList(json, key), QLatin1Char('"') + key + QLatin1Char('"'));
}

// The ISO-8601 text of `date` with the microseconds after the milliseconds
// when there are any. The time stands right after the "T" whatever the
// year's width (a year past 9999 takes five digits).
QString isoText(const QDateTime& date, int microseconds)
{
    QString text = V::isoText(date);
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (microseconds > 0 && t >= 0)
        text.insert(t + QStringLiteral("THH:mm:ss.zzz").size(), QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0')));
    return text;
}

// Both forms of a conversation; they differ only in the time of
// "lastMessageDate". Any failure gives none.
std::optional<MessageThread> threadFrom(const QJsonObject& json, bool toLocalTime)
{
    try {
        MessageThread t;
        t.id = J::optionalText(json, QStringLiteral("id"));
        t.pinedAt = lenientDate(json, QStringLiteral("pinedAt"));
        t.hasInbound = J::optionalBool(json, QStringLiteral("hasInbound"));
        t.totalUnread = J::optionalInt(json, QStringLiteral("totalUnread")).value_or(0);
        t.lastMessageDirection = J::optionalText(json, QStringLiteral("lastMessageDirection"));
        t.lastMessageText = J::optionalText(json, QStringLiteral("lastMessageText"));
        if (const std::optional<QString> text = J::optionalText(json, QStringLiteral("lastMessageDate"))) {
            t.lastMessageDate = V::parseIsoDateTime(*text);
            if (t.lastMessageDate) {
                if (toLocalTime) t.lastMessageDate = t.lastMessageDate->toLocalTime();
                t.lastMessageDateMicroseconds = MessageSmsConverter::subMillisecondMicroseconds(*text);
            }
        }
        t.lastMessageProvider = J::optionalText(json, QStringLiteral("lastMessageProvider"));
        t.lastMessageUserName = J::optionalText(json, QStringLiteral("lastMessageUserName"));
        t.lastMessagesStatus = J::optionalText(json, QStringLiteral("lastMessagesStatus"));
        t.lastMessagesUuid = J::optionalText(json, QStringLiteral("lastMessagesUuid"));
        t.profilePhoto = J::optionalText(json, QStringLiteral("profilePhoto"));
        t.reviewRating = J::optionalText(json, QStringLiteral("reviewRating"));
        t.localName = J::optionalText(json, QStringLiteral("localName"));
        t.localPhoneNumber = J::optionalText(json, QStringLiteral("localPhoneNumber"));
        t.externalName = J::optionalText(json, QStringLiteral("externalName"));
        t.externalPhoneNumber = J::optionalText(json, QStringLiteral("externalPhoneNumber"));
        t.availableProviders = textListOrEmpty(json, QStringLiteral("availableProviders"));
        t.channels = textListOrEmpty(json, QStringLiteral("channels"));
        t.lastMessageChannel = J::optionalText(json, QStringLiteral("lastMessageChannel"));
        t.isPinned = t.pinedAt.has_value();
        return t;
    } catch (const TypeError&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<MessageThread> MessageSmsConverter::messageThreadFromJson(const QJsonObject& json)
{
    return threadFrom(json, true);
}

std::optional<MessageThread> MessageSmsConverter::messageThreadFromLocalJson(const QJsonObject& json)
{
    return threadFrom(json, false);
}

QJsonObject MessageSmsConverter::messageThreadToJson(const MessageThread& t)
{
    return QJsonObject{
        {QStringLiteral("id"), J::nullable(t.id)},
        {QStringLiteral("pinedAt"), V::isoTextOrNull(t.pinedAt)},
        {QStringLiteral("hasInbound"), t.hasInbound},
        {QStringLiteral("totalUnread"), t.totalUnread},
        {QStringLiteral("lastMessageDirection"), J::nullable(t.lastMessageDirection)},
        {QStringLiteral("lastMessageText"), J::nullable(t.lastMessageText)},
        {QStringLiteral("lastMessageDate"),
         t.lastMessageDate ? QJsonValue(isoText(*t.lastMessageDate, t.lastMessageDateMicroseconds))
                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("lastMessageProvider"), J::nullable(t.lastMessageProvider)},
        {QStringLiteral("lastMessageUserName"), J::nullable(t.lastMessageUserName)},
        {QStringLiteral("lastMessagesStatus"), J::nullable(t.lastMessagesStatus)},
        {QStringLiteral("lastMessagesUuid"), J::nullable(t.lastMessagesUuid)},
        {QStringLiteral("profilePhoto"), J::nullable(t.profilePhoto)},
        {QStringLiteral("reviewRating"), J::nullable(t.reviewRating)},
        {QStringLiteral("localName"), J::nullable(t.localName)},
        {QStringLiteral("localPhoneNumber"), J::nullable(t.localPhoneNumber)},
        {QStringLiteral("externalName"), J::nullable(t.externalName)},
        {QStringLiteral("externalPhoneNumber"), J::nullable(t.externalPhoneNumber)},
        {QStringLiteral("availableProviders"), QJsonArray::fromStringList(t.availableProviders)},
        {QStringLiteral("channels"), QJsonArray::fromStringList(t.channels)},
        {QStringLiteral("lastMessageChannel"), J::nullable(t.lastMessageChannel)},
    };
}

Message MessageSmsConverter::messageFromJson(const QJsonObject& json)
{
    Message m;
    m.id = J::optionalText(json, QStringLiteral("id"));
    m.direction = J::optionalText(json, QStringLiteral("direction"));
    m.provider = J::optionalText(json, QStringLiteral("provider"));
    m.status = J::optionalText(json, QStringLiteral("status"));
    m.messageText = J::optionalText(json, QStringLiteral("messageText"));
    m.username = J::optionalText(json, QStringLiteral("username"));
    m.mPermalinkUrl = J::optionalText(json, QStringLiteral("mPermalinkUrl"));
    m.channel = J::optionalText(json, QStringLiteral("channel"));
    // Read for their type only.
    for (const char* key : {"type", "providerId", "metaMid"}) J::optionalText(json, QString::fromLatin1(key));

    const std::optional<QString> clientDate = strictDateText(json, QStringLiteral("clientDate"));
    m.clientDate = clientDate ? V::parseIsoDateTime(*clientDate)->toLocalTime() : QDateTime::currentDateTime();
    std::optional<QString> cratedAt;
    for (const char* key : {"cratedAt", "sendAt", "receivedAt", "deliveredAt", "readAt", "failedAt", "editedAt",
                            "starredAt", "scheduledSendDate"}) {
        const std::optional<QString> text = strictDateText(json, QString::fromLatin1(key));
        if (qstrcmp(key, "cratedAt") == 0) cratedAt = text;
    }
    m.createdAt = cratedAt ? cratedAt : clientDate;
    m.scheduled = J::optionalBool(json, QStringLiteral("scheduled"));

    if (!absent(json.value(QStringLiteral("medias")))) {
        QList<Media> medias;
        for (const QJsonValue& item : J::requiredList(json, QStringLiteral("medias")))
            medias.append(mediaFromJson(J::object(item, QStringLiteral("an attachment"))));
        m.medias = medias;
    }
    if (const std::optional<QJsonObject> reply = V::optionalObject(json, QStringLiteral("messageReply")))
        m.messageReply = std::make_shared<const Message>(messageFromJson(*reply));
    return m;
}

Media MessageSmsConverter::mediaFromJson(const QJsonObject& json)
{
    J::optionalText(json, QStringLiteral("filename"));  // read for its type only
    Media media;
    media.id = J::optionalText(json, QStringLiteral("id")).value_or(QString());
    media.type = J::optionalText(json, QStringLiteral("type")).value_or(QString());
    media.url = J::optionalText(json, QStringLiteral("url")).value_or(QString());
    media.isLocal = false;
    return media;
}

MessageTemplateModel MessageSmsConverter::messageTemplateModelFromJson(const QJsonObject& json)
{
    J::requiredText(json, QStringLiteral("messageUuid"));  // a template without one is refused
    MessageTemplateModel model;
    model.messageTitle = J::optionalText(json, QStringLiteral("messageTitle")).value_or(QString());
    model.messageText = J::optionalText(json, QStringLiteral("messageText")).value_or(QString());
    model.fits = true;
    return model;
}

QString MessageSmsConverter::cursorDateText(const QDateTime& date, int microseconds)
{
    QString text = date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (microseconds > 0) text += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    return text;
}

int MessageSmsConverter::subMillisecondMicroseconds(const QString& isoText)
{
    static const QRegularExpression fraction(QStringLiteral("\\d\\d:?\\d\\d:?\\d\\d[.,](\\d+)"));
    const QRegularExpressionMatch m = fraction.match(isoText);
    if (!m.hasMatch()) return 0;
    const QString digits = (m.captured(1) + QStringLiteral("000000")).mid(3, 3);
    return digits.toInt();
}
