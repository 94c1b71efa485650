#include "ui/message/conversation/channel_checks.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/message/conversation/conversation_channels.h"

#include <QJsonValue>

#include <utility>

namespace {

bool isTrue(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}

}  // namespace

void ChannelChecks::answered()
{
    if (pending_ > 0) --pending_;
    if (pending_ == 0) stopWaiting();
}

void ChannelChecks::whenAnswered(std::function<void()> then)
{
    if (pending_ == 0) then();
    else waiting_.append(std::move(then));
}

void ChannelChecks::stopWaiting()
{
    const QList<std::function<void()>> waiting = std::exchange(waiting_, {});
    for (const auto& then : waiting) then();
}

void ChannelChecks::setCampaign(const QJsonObject& status)
{
    const QJsonValue can = status.value(QStringLiteral("can_send_messages"));
    canSendMessages_ = can.isUndefined() || can.isNull() || can.toBool(true);
}

QString ChannelChecks::providerOf(const QString& channelKey)
{
    if (channelKey == QLatin1String("facebook")) return QStringLiteral("facebook_messenger");
    if (channelKey == QLatin1String("instagram")) return QStringLiteral("instagram");
    if (channelKey == QLatin1String("whatsapp")) return QStringLiteral("whatsapp");
    return QStringLiteral("none");
}

QString ChannelChecks::refusalOf(const QString& channelKey) const
{
    const StringsBase& strings = *CustomLocalizationsDelegate::stringsBase;
    const bool sms = channelKey == QLatin1String("sms");
    if (!canSendMessages_ && sms) return strings.cannotSendMessages();
    const QString provider = providerOf(channelKey);
    const QString named = ConversationChannels::label(channelKey);
    for (const QJsonObject& status : auth_) {
        const QJsonValue authenticated = status.value(QStringLiteral("authenticated"));
        if (!sms && status.value(QStringLiteral("provider")).toString() == provider && authenticated.isBool()
            && !authenticated.toBool())
            return strings.providerNotConfigured(named);
    }
    for (const QJsonObject& timeout : timeouts_) {
        if (timeout.value(QStringLiteral("provider")).toString() == provider
            && (isTrue(timeout.value(QStringLiteral("isTimeOutReached")))
                || isTrue(timeout.value(QStringLiteral("isOPTStoped")))))
            return strings.providerTimeout(named);
    }
    return QString();
}
