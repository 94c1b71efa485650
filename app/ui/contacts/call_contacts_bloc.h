#pragma once

#include "data/network/service_reachability.h"
#include "domain/models/base_contact.h"
#include "domain/models/contact_filter_type.h"
#include "domain/models/extension.h"
#include "domain/models/quorvix_contact.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/call_start/call_starter.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AccessManager;
class CallRepository;
class ConfigsRepository;
class ContactUtils;
class DevicePermissionManager;
class DisaCallManager;
class Logger;
class QuorvixContactRepository;

// The contacts page's controller: the business contacts (paged on the
// service, searched), the domain's extensions, the device's contacts (none
// on this platform), the selected list and the page's call start. Business
// contacts that could not load while none were shown say why in place of
// the table (contactsFailureStream) and load again once the service answers
// (reloadWhenServiceAnswers); a further page that could not load says so.
class CallContactsBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    CallContactsBloC(std::shared_ptr<Logger> logger, std::shared_ptr<QuorvixContactRepository> contacts,
                     std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<ContactUtils> contactUtils,
                     std::shared_ptr<CallRepository> callRepository, std::shared_ptr<AccessManager> accessManager,
                     std::shared_ptr<ConfigsRepository> configsRepository,
                     std::shared_ptr<DevicePermissionManager> permissionManager,
                     CallStarter::TimerFactory timers = nullptr);

    BehaviorSubject<QList<QuorvixContact>>& contactsQuorvixStream() { return business_; }
    BehaviorSubject<QList<Extension>>& extensionsStream() { return extensions_; }
    BehaviorSubject<QList<BaseContact>>& contactsDeviceStream() { return device_; }
    BehaviorSubject<std::optional<bool>>& contactsPermissionStream() { return permission_; }
    BehaviorSubject<ContactFilterType>& changeFragmentStream() { return fragment_; }
    BehaviorSubject<CallStarter::ConnectionRecord>& connectionStream() { return starter_.connectionStream(); }
    // Why the business contacts could not load while none were shown; none
    // once a load answered.
    BehaviorSubject<std::optional<AppError>>& contactsFailureStream() { return businessFailure_; }

    // Once the business contacts failed, the next sample of `monitor` in
    // which the service answered loads them again from page 1 (with the
    // last terms), and the extensions with them.
    void reloadWhenServiceAnswers(std::shared_ptr<NetworkQualityMonitor> monitor)
    {
        reachability_ = monitor ? std::make_unique<ServiceReachability>(std::move(monitor)) : nullptr;
    }

    // The next page of business contacts for `terms` (page 1 for new
    // terms); with `restart` page 1 again whatever the terms. `done` runs
    // once it has answered.
    void getQuorvixContacts(const QString& terms = QString(), bool restart = false,
                            std::function<void()> done = nullptr);
    // The extensions whose number or description holds `filter`; nothing
    // in picker mode.
    void getExtensions(bool pickerMode, const QString& filter = QString(), std::function<void()> done = nullptr);
    void getDeviceContact(const QString& filter = QString());
    void changeFragment(ContactFilterType type);
    ContactFilterType selectedFragment() const;
    void openContactsSettings();

    CallStarter& callStarter() { return starter_; }
    const std::shared_ptr<AccessManager>& accessManager() const { return accessManager_; }

    // The search terms of a search text: a text that begins with "+" loses
    // its first two characters.
    static QString searchTerms(const QString& typed);
    // The picker's answer for a typed number: {"number": as typed, dashes
    // included, "name": no value, "id": no value}.
    static QVariantMap pickerResult(const QString& typedNumber);

    void dispose() override;

private:
    // Replaces the row of a contact saved elsewhere.
    void contactUpdated(const QuorvixContact& contact);
    void businessFailed(const AppError& error);

    std::shared_ptr<Logger> logger_;
    std::shared_ptr<QuorvixContactRepository> contacts_;
    std::shared_ptr<ContactUtils> contactUtils_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<AccessManager> accessManager_;
    std::shared_ptr<DevicePermissionManager> permissionManager_;

    BehaviorSubject<QList<QuorvixContact>> business_{QList<QuorvixContact>()};
    BehaviorSubject<QList<Extension>> extensions_{QList<Extension>()};
    BehaviorSubject<QList<BaseContact>> device_{QList<BaseContact>()};
    BehaviorSubject<std::optional<bool>> permission_;
    BehaviorSubject<ContactFilterType> fragment_{ContactFilterType::business};
    BehaviorSubject<std::optional<AppError>> businessFailure_{std::optional<AppError>()};
    std::unique_ptr<ServiceReachability> reachability_;
    // The terms of the last business load, and whether the extensions were
    // asked for (not in picker mode).
    QString lastTerms_;
    std::optional<bool> extensionsPicker_;
    CallStarter starter_;
    Subscription updatedSub_;
    // Business loads running: the loading flag stays up until all answered.
    int loads_ = 0;
    // The latest business load: an older answer (superseded by a search or
    // a refresh) does not replace the rows.
    quint64 generation_ = 0;
    const std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
