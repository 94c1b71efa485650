/*
 * Turns a conversation filter into text. The prefixed form is built from the bare name, so a new
 * enumerator needs its text in one switch only.
 */
#include "domain/models/message_filter_type.h"

QString messageFilterTypeName(MessageFilterType type)
{
    switch (type) {
    case MessageFilterType::all: return QStringLiteral("all");
    case MessageFilterType::unread: return QStringLiteral("unread");
    case MessageFilterType::pinned: return QStringLiteral("pinned");
    case MessageFilterType::sms: return QStringLiteral("sms");
    case MessageFilterType::whatsapp: return QStringLiteral("whatsapp");
    case MessageFilterType::instagram: return QStringLiteral("instagram");
    case MessageFilterType::facebook_messenger: return QStringLiteral("facebook_messenger");
    case MessageFilterType::google_review: return QStringLiteral("google_review");
    }
    // Reached only by a value cast from outside the enumerators; toString then yields
    // "MessageFilterType." with nothing after the dot.
    return QString();
}

QString toString(MessageFilterType type)
{
    return QStringLiteral("MessageFilterType.") + messageFilterTypeName(type);
}
