#include "sip/push/kamailio_sip_push_service.h"

#include "platform/core/crash_reporter.h"
#include "platform/core/platform_services.h"

#include <QDebug>

namespace {

void log(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[PUSH MONITOR] ") + line;
}

} // namespace

KamailioSipPushService& KamailioSipPushService::instance()
{
    static KamailioSipPushService service;
    return service;
}

KamailioSipPushService::KamailioSipPushService(Clock clock) : clock_(std::move(clock)) {}

QString KamailioSipPushService::nowText() const
{
    return (clock_ ? clock_() : QDateTime::currentDateTime()).toString(Qt::ISODateWithMs);
}

bool KamailioSipPushService::isCancelPush(const PushMessage& message)
{
    return message.data.value(QStringLiteral("type")) == QLatin1String("call_cancelled");
}

bool KamailioSipPushService::handleBackgroundKamailioMessage(const PushMessage& message) const
{
    const auto& data = message.data;
    const bool isCall = !isCancelPush(message) &&
                        (data.value(QStringLiteral("type")) == QLatin1String("incoming_call") ||
                         data.value(QStringLiteral("event")) == QLatin1String("incoming_call") ||
                         data.contains(QStringLiteral("call_id")));
    log(nowText() + QStringLiteral(" handleBackgroundKamailioMessage | isCall=") +
        (isCall ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" | caller=") +
        data.value(QStringLiteral("caller")) + QStringLiteral(" callId=") + data.value(QStringLiteral("call_id")));
    return isCall;
}

void KamailioSipPushService::handleCancelPush(const PushMessage& message) const
{
    const QString id = message.data.value(QStringLiteral("cancel_id"));
    const QString reason = message.data.value(QStringLiteral("reason"));
    log(nowText() + QStringLiteral(" CANCEL push | cancelId=") + id + QStringLiteral(" reason=") + reason);
    try {
        if (const auto& reporter = PlatformServices::current().crashReporter) {
            reporter->recordNonFatal(QStringLiteral("PUSH MONITOR"),
                                     QStringLiteral("PUSH MONITOR: cancel push id=") + id + QStringLiteral(" reason=") +
                                         reason);
        }
    } catch (...) {
    }
    // Recording the cancellation has no use without push calls: nothing is kept.
}
