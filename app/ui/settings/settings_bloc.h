#pragma once

#include "domain/models/destination.h"
#include "domain/models/user.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/settings/business_number_config.h"
#include "ui/settings/do_not_disturb_switch.h"
#include "ui/settings/domain_config.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/publish_subject.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccessManager;
class BillingRepository;
class CallRepository;
class ConfigsRepository;
class DevicePermissionManager;
class Logger;
class QuorvixContactRepository;
class UserRepository;

// The settings page's controller: the signed-in user and the domains, the
// do-not-disturb switch, the calling mode, the call-forwarding summary, the
// default texting number, the balance due and the notification permission;
// and the page's own actions: do-not-disturb, the domain change, sign-out.
// Values that need a role are asked only with that role.
class SettingsBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    using DomainConfigRef = std::shared_ptr<DomainConfig>;

    SettingsBloC(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<CallRepository> callRepository,
                 std::shared_ptr<Logger> logger, std::shared_ptr<AccessManager> accessManager,
                 std::shared_ptr<ConfigsRepository> configsRepository,
                 std::shared_ptr<BillingRepository> billingRepository,
                 std::shared_ptr<DevicePermissionManager> permissionManager,
                 std::shared_ptr<QuorvixContactRepository> contactRepository,
                 std::shared_ptr<DoNotDisturbSwitch> doNotDisturb, DoNotDisturbSwitch::SipLookup sipCallManager);

    PublishSubject<User>& currentUserStream() { return currentUser_; }
    BehaviorSubject<bool>& logoutResultStream() { return logoutResult_; }
    // What a sign-out left on this computer, in words; published before a
    // true on logoutResultStream(), empty when nothing was left.
    BehaviorSubject<QString>& signOutNoticeStream() { return signOutNotice_; }
    BehaviorSubject<DomainConfigRef>& domainsStream() { return domains_; }
    BehaviorSubject<BusinessNumberConfigRef>& businessNumberStream() { return businessNumber_; }
    // Null while loading; empty when nothing forwards; " " after a failure.
    BehaviorSubject<std::optional<QString>>& numberToCallForwardingStream() { return forwarding_; }
    // What do-not-disturb is now, wherever it was last changed.
    BehaviorSubject<bool>& noDisturbStream() { return noDisturb_; }
    // Each value this page's switch stored (not the ones made elsewhere).
    PublishSubject<bool>& noDisturbStoredStream() { return noDisturbStored_; }
    // 0 none, 1 VoIP, 2 cellular.
    BehaviorSubject<int>& sipCallConfigStream() { return callMode_; }
    // Null while loading; -1 after a failure.
    BehaviorSubject<std::optional<double>>& balanceDueStream() { return balance_; }
    BehaviorSubject<bool>& notificationPermissionStatusStream() { return permissionDenied_; }
    BehaviorSubject<bool>& appSettingStream() { return appSetting_; }

    bool dnd() const { return noDisturb_.hasValue() && noDisturb_.value(); }
    // The voice destinations of the last forwarding summary read (none before
    // one was read, or after dispose).
    std::optional<QList<Destination>> destinations() const { return destinations_; }
    BusinessNumberConfigRef businessNumber() const
    {
        return businessNumber_.hasValue() ? businessNumber_.value() : nullptr;
    }
    const std::shared_ptr<AccessManager>& accessManager() const { return accessManager_; }

    void loadCurrentUser();
    void getDomainConfigurations();
    void getNoDisturbValue();
    void checkNotificationPermission();
    void goNotificationPolicy();
    // Computes the access flags again from the stored roles.
    void checkPermissions();
    // The loads behind a role, for the flags now computed: forwarding and
    // calling mode (call), the texting number (texting), the balance (admin).
    // `withCallingMode` false leaves the calling mode as it is.
    void loadByAccess(bool withCallingMode = true);
    void getValueCellularMode();
    void loadDestinationForCallForwarding();
    void loadMessagesNumberConfig();
    void getBalanceDue();
    // Moves the user to the domain named `name`; `done` answers whether it
    // changed. A refused change leaves the previous domain selected and
    // brings the SIP registration and push registration back.
    void changeDomain(const QString& name, std::function<void(bool)> done);
    // The do-not-disturb switch: announced, stored, push and message
    // notifications follow it, then the SIP registration. The switch shows
    // the value stored; a value the store refused is said on the error
    // stream.
    void pushNoDisturb(bool on, std::function<void()> done = {});
    void logout();

    void dispose() override;

    // The summary of forwarding numbers: every destination whose forwarding
    // status is exactly "true", its forwarding number in display form,
    // joined by ", ".
    static QString forwardingSummary(const QList<Destination>& destinations);

private:
    void internalError(const QString& where);
    // The texting numbers could not be read: the entry stops waiting.
    void messagesNumberUnavailable();

    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<AccessManager> accessManager_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<BillingRepository> billingRepository_;
    std::shared_ptr<DevicePermissionManager> permissionManager_;
    std::shared_ptr<QuorvixContactRepository> contactRepository_;
    std::shared_ptr<DoNotDisturbSwitch> doNotDisturb_;
    DoNotDisturbSwitch::SipLookup sipCallManager_;

    PublishSubject<User> currentUser_;
    BehaviorSubject<bool> logoutResult_;
    BehaviorSubject<QString> signOutNotice_;
    BehaviorSubject<DomainConfigRef> domains_;
    BehaviorSubject<BusinessNumberConfigRef> businessNumber_;
    std::optional<QList<Destination>> destinations_;
    BehaviorSubject<std::optional<QString>> forwarding_;
    BehaviorSubject<bool> noDisturb_;
    BehaviorSubject<int> callMode_{0};
    BehaviorSubject<std::optional<double>> balance_;
    BehaviorSubject<bool> permissionDenied_;
    BehaviorSubject<bool> appSetting_{false};
    PublishSubject<bool> noDisturbStored_;
    Subscription dndFollow_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
