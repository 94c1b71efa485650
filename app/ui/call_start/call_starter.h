#pragma once

#include "ui/call_start/call_start_rules.h"
#include "utils/rx/behavior_subject.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppError;
class CallRepository;
class CallStartPages;
class ConfigsRepository;
class DevicePermissionManager;
class DisaCallManager;
class ErrorHandlerBloC;
class Logger;
class OneShotTimer;

// The one decision every screen uses to start a call on a number: the
// user's calling mode picks a VoIP call (handed to the call manager through
// CallRepository::notifyInitCall) or a cellular call (requested from the
// service through DisaCallManager, after the user's own mobile number has
// been verified); with neither mode on only a notice is shown. A screen's
// controller holds one CallStarter, built with that screen's rules, and the
// screen calls callAction() from its call buttons and menu entries.
//
// Errors go to the controller's error message (its ErrorHandlerBloC). The
// connection record {"phone", "contact", "domainCallerId"} is published
// while a cellular request is in flight, for the connecting card.
class CallStarter {
public:
    // Whether the mobile number must be verified first, and the stored
    // number to prefill ("" whenever no verification is needed).
    struct VerificationRequirement {
        bool validate = false;
        std::optional<QString> phoneNumber;

        bool operator==(const VerificationRequirement&) const = default;
    };
    using ConnectionRecord = std::optional<QMap<QString, QString>>;
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

    // Wait between a completed verification and the cellular request.
    static constexpr int kAfterVerificationMs = 1000;

    CallStarter(CallStartRules rules, std::shared_ptr<ConfigsRepository> configs,
                std::shared_ptr<CallRepository> calls, std::shared_ptr<DisaCallManager> disaCallManager,
                std::shared_ptr<DevicePermissionManager> permissions, std::shared_ptr<Logger> logger,
                ErrorHandlerBloC& errors, TimerFactory timers = nullptr);
    ~CallStarter();
    CallStarter(const CallStarter&) = delete;
    CallStarter& operator=(const CallStarter&) = delete;

    const CallStartRules& rules() const { return rules_; }

    // The VoIP switch (off when unreadable) and the cellular switch (on
    // when unreadable).
    bool getSIPConfig();
    bool getCellularConfig();
    bool requestCallPermission();
    VerificationRequirement existPhoneNumberConfiguration();
    // The VoIP call request; a given contact identifier counts one use.
    void initSipCall(const QString& number, const std::optional<QString>& contactId);
    // The cellular call request; `done` runs when it has ended, whatever
    // its outcome.
    void disaCall(const QString& number, const std::optional<QString>& contactName,
                  std::function<void()> done = nullptr);
    BehaviorSubject<ConnectionRecord>& connectionStream() { return connection_; }

    // A call action on `number`: reads the VoIP switch, then the cellular
    // switch, and starts the call they choose. `done` runs when the flow
    // has ended (or was left) or the call request has been made.
    void callAction(CallStartPages& pages, const QString& number, const std::optional<QString>& contactId,
                    const std::optional<QString>& contactName, std::function<void()> done = nullptr);

    // Closes the connection stream and drops pending steps.
    void dispose();

private:
    void cellularAfterChecks(const QString& number, const std::optional<QString>& contactName,
                             std::function<void()> done);
    void afterVerification(const QString& number, const std::optional<QString>& contactName,
                           std::function<void()> done);
    void publishConnection(const ConnectionRecord& record);
    void internalError(const QString& what);

    CallStartRules rules_;
    std::shared_ptr<ConfigsRepository> configs_;
    std::shared_ptr<CallRepository> calls_;
    std::shared_ptr<DisaCallManager> disaCallManager_;
    std::shared_ptr<DevicePermissionManager> permissions_;
    std::shared_ptr<Logger> logger_;
    ErrorHandlerBloC& errors_;
    TimerFactory timers_;
    std::vector<std::unique_ptr<OneShotTimer>> waits_;
    BehaviorSubject<ConnectionRecord> connection_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
