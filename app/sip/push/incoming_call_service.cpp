#include "sip/push/incoming_call_service.h"

#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"
#include "res/strings/custom_localizations_delegate.h"

#include <QUuid>

#include <stdexcept>

IncomingCallService& IncomingCallService::instance()
{
    static IncomingCallService service;
    return service;
}

IncomingCallService::IncomingCallService() : IncomingCallService(nullptr, nullptr, nullptr) {}

IncomingCallService::IncomingCallService(std::shared_ptr<NativeCallScreen> screen,
                                         std::shared_ptr<Preferences> preferences, Clock clock)
    : screen_(std::move(screen)), preferences_(std::move(preferences)), clock_(std::move(clock))
{
}

QDateTime IncomingCallService::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

std::shared_ptr<Preferences> IncomingCallService::preferences() const
{
    if (preferences_) return preferences_;
    return PlatformServices::current().preferences;
}

void IncomingCallService::showIncomingCall(const std::optional<QString>& id, const QString& callerName,
                                           const QString& handle, const std::optional<QString>& pushCallId)
{
    if (shown_) {
        try {
            if (screen_) screen_->endAll();
        } catch (...) {
        }
    }
    const QString callId = id && !id->isEmpty() ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces);
    currentCallId_ = callId;
    const StringsBase* strings = CustomLocalizationsDelegate::stringsBase;
    NativeCallScreen::Request request;
    request.id = callId;
    request.callerName = callerName.isEmpty() ? handle : callerName;
    request.appName = QStringLiteral("Quorvix");
    request.handle = handle;
    request.durationMs = kRingDurationMs;
    request.acceptText = strings->accept();
    request.declineText = strings->decline();
    request.missedCallSubtitle = strings->missedCall();
    request.callBackText = strings->callBack();
    if (pushCallId && !pushCallId->isEmpty()) request.extra.insert(QStringLiteral("push_call_id"), *pushCallId);
    try {
        if (!screen_) throw std::runtime_error("no native call screen on this platform");
        screen_->show(request);
    } catch (...) {
    }
    shown_ = true;
    shownAt_ = now();
}

void IncomingCallService::endCall()
{
    const std::optional<QString> id = currentCallId_;
    currentCallId_.reset();
    shown_ = false;
    shownAt_.reset();
    if (!id) return;
    try {
        if (screen_) screen_->end(*id);
    } catch (...) {
    }
}

void IncomingCallService::endAllCalls()
{
    currentCallId_.reset();
    shown_ = false;
    shownAt_.reset();
    try {
        if (screen_) screen_->endAll();
    } catch (...) {
    }
}

bool IncomingCallService::hasActiveCallUI() const
{
    return shown_ && currentCallId_ && shownAt_ && shownAt_->msecsTo(now()) <= kActiveUiMs;
}

bool IncomingCallService::wasCancelledByPush(const std::optional<QString>& id) const
{
    if (!id || id->isEmpty()) return false;
    if (cancelledIds_.contains(*id)) return true;
    try {
        const std::shared_ptr<Preferences> prefs = preferences();
        if (!prefs) return false;
        const std::optional<QVariant> stored = prefs->value(kCancelledIdsKey);
        if (!stored) return false;
        const qint64 nowMs = now().toMSecsSinceEpoch();
        for (const QString& entry : stored->toStringList()) {
            const qsizetype bar = entry.lastIndexOf(QLatin1Char('|'));
            if (bar <= 0) continue;
            bool ok = false;
            const qint64 at = entry.mid(bar + 1).toLongLong(&ok);
            if (!ok) continue;
            if (nowMs - at <= kCancelValidMs && entry.left(bar) == *id) return true;
        }
    } catch (...) {
    }
    return false;
}
