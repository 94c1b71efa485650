#pragma once

#include "sip/push/native_call_screen.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Preferences;

// Drives the native incoming-call screen of a build whose calls arrive by
// push message, and tells which pushed calls were cancelled. On the desktop
// there is no native screen and no push handler: showIncomingCall() never
// runs, the end requests only reset the fields, and hasActiveCallUI() stays
// false. One instance for the process.
class IncomingCallService {
public:
    static inline const QString kCancelledIdsKey = QStringLiteral("push_cancelled_call_ids");
    static constexpr int kRingDurationMs = 45000;
    static constexpr qint64 kActiveUiMs = 60000;
    static constexpr qint64 kCancelValidMs = 120000;
    using Clock = std::function<QDateTime()>;

    static IncomingCallService& instance();
    // For tests: a screen (none: the desktop's), preferences and a clock.
    IncomingCallService(std::shared_ptr<NativeCallScreen> screen, std::shared_ptr<Preferences> preferences,
                        Clock clock);

    void showIncomingCall(const std::optional<QString>& id, const QString& callerName, const QString& handle,
                          const std::optional<QString>& pushCallId);
    void endCall();
    void endAllCalls();
    bool hasActiveCallUI() const;
    bool wasCancelledByPush(const std::optional<QString>& id) const;

    std::optional<QString> currentCallId() const { return currentCallId_; }
    bool isShown() const { return shown_; }

private:
    IncomingCallService();
    QDateTime now() const;
    std::shared_ptr<Preferences> preferences() const;

    std::shared_ptr<NativeCallScreen> screen_;
    std::shared_ptr<Preferences> preferences_;
    Clock clock_;
    std::optional<QString> currentCallId_;
    bool shown_ = false;
    std::optional<QDateTime> shownAt_;
    QSet<QString> cancelledIds_;
};
