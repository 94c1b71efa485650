/*
 * Loads what the settings page shows and carries out its changes: switching domain, do-not-disturb
 * and signing out. Each value has its own stream; forwarding, the messages number and the balance
 * publish an empty value first and the result later. Repository answers may arrive after the page
 * has closed, so callbacks check a weak reference to alive_, which dispose releases, before
 * touching the controller. changeDomain works on the configuration that getDomainConfigurations
 * published, so that call has to come first.
 */
#include "ui/settings/settings_bloc.h"

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "domain/exceptions/app_error.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/quorvix_contact_repository.h"
#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/common/sign_out_notice.h"
#include "sip/sip_call_manager.h"
#include "utils/app_utils.h"
#include "utils/logger.h"

#include <utility>

namespace {

QString internalErrorText()
{
    return CustomLocalizationsDelegate::stringsBase->internalServerError();
}

} // namespace

// Several collaborators may be null and are checked where they are used: the logger, the
// permission manager and, here, doNotDisturb_. pushNoDisturb does not check the switch and needs
// it to be present.
SettingsBloC::SettingsBloC(std::shared_ptr<UserRepository> userRepository,
                           std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                           std::shared_ptr<AccessManager> accessManager,
                           std::shared_ptr<ConfigsRepository> configsRepository,
                           std::shared_ptr<BillingRepository> billingRepository,
                           std::shared_ptr<DevicePermissionManager> permissionManager,
                           std::shared_ptr<QuorvixContactRepository> contactRepository,
                           std::shared_ptr<DoNotDisturbSwitch> doNotDisturb,
                           DoNotDisturbSwitch::SipLookup sipCallManager)
    : userRepository_(std::move(userRepository)), callRepository_(std::move(callRepository)),
      logger_(std::move(logger)), accessManager_(std::move(accessManager)),
      configsRepository_(std::move(configsRepository)), billingRepository_(std::move(billingRepository)),
      permissionManager_(std::move(permissionManager)), contactRepository_(std::move(contactRepository)),
      doNotDisturb_(std::move(doNotDisturb)), sipCallManager_(std::move(sipCallManager))
{
    // Do-not-disturb changed anywhere (the notification settings' "Incoming
    // Call" too) shows here.
    if (doNotDisturb_)
        dndFollow_ = doNotDisturb_->follow([this](bool on) {
            // Publishes only a real change or the first value, so a report of the state already
            // shown causes no second event.
            if (!noDisturb_.hasValue() || noDisturb_.value() != on) sinkAdd(noDisturb_, on);
        });
}

// Meant for catch blocks, as its callers use it: the log gets the description of the current
// error, while the user sees only the general text.
void SettingsBloC::internalError(const QString& where)
{
    if (logger_) logger_->error(QStringLiteral("SettingsBloC.") + where + QStringLiteral(": ") +
                                AppError::current().describe());
    sinkAdd(errorMessageStream(), std::optional<QString>(internalErrorText()));
}

void SettingsBloC::loadCurrentUser()
{
    try {
        const Result<User> user = userRepository_->currentUser();
        // A failed result is passed over without a message and the last user stays in place; only
        // an exception reaches the error stream.
        if (user.isSuccess()) sinkAdd(currentUser_, user.value());
    } catch (...) {
        internalError(QStringLiteral("loadCurrentUser"));
    }
}

void SettingsBloC::getDomainConfigurations()
{
    try {
        const Result<User> user = userRepository_->currentUser();
        const Result<std::optional<QString>> domain = userRepository_->getCurrentDomain();
        // Both answers are needed: the user supplies the list of domains and the second call the
        // one selected. If either failed, the earlier configuration stays published.
        if (user.isError() || domain.isError()) {
            sinkAdd(errorMessageStream(), std::optional<QString>(internalErrorText()));
            return;
        }
        // Published as a shared object. changeDomain later alters this same object in place and
        // does not publish it again, so holders of the reference see the new selection without an
        // event.
        sinkAdd(domains_, std::make_shared<DomainConfig>(user.value().domainsUsers, domain.value()));
    } catch (...) {
        internalError(QStringLiteral("getDomainConfigurations"));
    }
}

void SettingsBloC::getNoDisturbValue()
{
    try {
        sinkAdd(noDisturb_, configsRepository_->getRealDND());
    } catch (...) {
        internalError(QStringLiteral("getNoDisturbValue"));
    }
}

void SettingsBloC::checkNotificationPermission()
{
    // Without a permission manager the permission counts as not denied.
    sinkAdd(permissionDenied_, permissionManager_ ? permissionManager_->isDeniedPermission() : false);
}

void SettingsBloC::goNotificationPolicy()
{
    sinkAdd(appSetting_, permissionManager_ ? permissionManager_->openNotificationSettings() : false);
}

void SettingsBloC::checkPermissions()
{
    try {
        accessManager_->determinateAppAccess();
    } catch (...) {
        internalError(QStringLiteral("checkPermissions"));
    }
}

// The three checks are independent of each other. An admin with neither call nor texting access
// gets the balance alone, and a user with call access alone gets the forwarding and, if asked for,
// the calling mode.
void SettingsBloC::loadByAccess(bool withCallingMode)
{
    if (accessManager_->hasCallAccess()) {
        loadDestinationForCallForwarding();
        if (withCallingMode) getValueCellularMode();
    }
    if (accessManager_->hasTextingAccess()) loadMessagesNumberConfig();
    if (accessManager_->isAdmin()) getBalanceDue();
}

void SettingsBloC::getValueCellularMode()
{
    try {
        // The calling mode every part of the application goes by.
        sinkAdd(callMode_, configsRepository_->getCallMode());
    } catch (...) {
        internalError(QStringLiteral("getValueCellularMode"));
    }
}

// Joins the formatted numbers of the destinations whose forwarding is on. With statuses "true",
// "false", "true" and numbers that format to A, B and C, the result is "A, C"; with none on it is
// an empty string.
QString SettingsBloC::forwardingSummary(const QList<Destination>& destinations)
{
    QString summary;
    for (const Destination& destination : destinations) {
        // The status is text and has to match exactly; a missing or differently written value
        // counts as off.
        if (destination.destinationForwardingStatus != QStringLiteral("true")) continue;
        const QString number =
            AppUtils::showPhoneNumberInFormat(destination.ringGroupForwardDestination.value_or(QString()));
        if (summary.isEmpty()) summary = number;
        else summary += QStringLiteral(", ") + number;
    }
    return summary;
}

void SettingsBloC::loadDestinationForCallForwarding()
{
    // The stream has three states: no value while loading, the summary on success, which may be
    // empty, and a single space on failure. The space lets a failed load be told apart both from
    // loading and from having no forwarding.
    sinkAdd(forwarding_, std::optional<QString>());
    std::weak_ptr<char> alive = alive_;
    try {
        callRepository_->getVoiceDestinations([this, alive](const Result<QList<Destination>>& result) {
            if (!alive.lock()) return;
            try {
                if (result.isSuccess()) {
                    // Keeps the full list, including destinations with forwarding off, which the
                    // summary leaves out.
                    destinations_ = result.value();
                    sinkAdd(forwarding_, std::optional<QString>(forwardingSummary(result.value())));
                } else {
                    onError(result.getError());
                    sinkAdd(forwarding_, std::optional<QString>(QStringLiteral(" ")));
                }
            } catch (...) {
                internalError(QStringLiteral("loadDestinationForCallForwarding"));
                sinkAdd(forwarding_, std::optional<QString>(QStringLiteral(" ")));
            }
        });
    } catch (...) {
        internalError(QStringLiteral("loadDestinationForCallForwarding"));
        sinkAdd(forwarding_, std::optional<QString>(QStringLiteral(" ")));
    }
}

void SettingsBloC::loadMessagesNumberConfig()
{
    // A blank configuration stands for loading and replaces any earlier number until both requests
    // below have answered.
    sinkAdd(businessNumber_, std::make_shared<BusinessNumberConfig>());
    std::weak_ptr<char> alive = alive_;
    try {
        callRepository_->getMessagesDestinationFromApi([this, alive](const Result<QList<Destination>>& numbers) {
            if (!alive.lock()) return;
            if (numbers.isError()) {
                onError(numbers.getError());
                messagesNumberUnavailable();
                return;
            }
            const QList<Destination> list = numbers.value();
            // Has its own try block because this callback may run after the outer one has been
            // left, and an exception from the second request would then not be caught there.
            try {
                callRepository_->getFavoriteDestination(
                    [this, alive, list](const Result<std::optional<Destination>>& favourite) {
                        if (!alive.lock()) return;
                        if (favourite.isError()) {
                            onError(favourite.getError());
                            messagesNumberUnavailable();
                            return;
                        }
                        auto config = std::make_shared<BusinessNumberConfig>();
                        config->destinations = list;
                        // No favourite is a valid answer, not an error: the selection becomes a
                        // single space and the list is still published.
                        config->selectedNumber =
                            favourite.value() ? favourite.value()->destinationNumber : QStringLiteral(" ");
                        sinkAdd(businessNumber_, config);
                    });
            } catch (...) {
                internalError(QStringLiteral("loadMessagesNumberConfig"));
                messagesNumberUnavailable();
            }
        });
    } catch (...) {
        internalError(QStringLiteral("loadMessagesNumberConfig"));
        messagesNumberUnavailable();
    }
}

// The flag is what distinguishes a failed load from the blank configuration published while
// loading; both have no destinations.
void SettingsBloC::messagesNumberUnavailable()
{
    auto config = std::make_shared<BusinessNumberConfig>();
    config->unavailable = true;
    sinkAdd(businessNumber_, config);
}

void SettingsBloC::getBalanceDue()
{
    // No value means loading. A call that throws publishes -1 instead and is only logged, with no
    // message to the user.
    sinkAdd(balance_, std::optional<double>());
    std::weak_ptr<char> alive = alive_;
    try {
        billingRepository_->getBalanceDueFromApi([this, alive](double amount) {
            if (alive.lock()) sinkAdd(balance_, std::optional<double>(amount));
        });
    } catch (...) {
        if (logger_) logger_->error(QStringLiteral("SettingsBloC.getBalanceDue: ") + AppError::current().describe());
        sinkAdd(balance_, std::optional<double>(-1));
    }
}

// Selects the domain locally, asks the service to change it, then refreshes the call destination
// and the contacts. `done` gets true once the service has accepted the change, even if the refresh
// afterwards fails, and false if the change was refused, threw or could not start. It is answered
// even when the controller has gone in the meantime.
void SettingsBloC::changeDomain(const QString& name, std::function<void(bool)> done)
{
    const auto answer = [done](bool changed) {
        if (done) done(changed);
    };
    setIsLoading(true);
    // Without a loaded configuration or with an empty list there is nothing to choose from, so the
    // request ends before anything is altered.
    if (!domains_.hasValue() || !domains_.value() || domains_.value()->domains().isEmpty()) {
        setIsLoading(false);
        answer(false);
        return;
    }
    const DomainConfigRef config = domains_.value();
    // Taken before the selection changes, since the configuration is altered in place and both
    // failure paths need the old value back.
    const std::optional<QString> previous = config->currentDomainUuid();
    // The change may outlive the page: what runs after it holds its own
    // references and touches the controller only while it is there.
    std::weak_ptr<char> alive = alive_;
    const auto users = userRepository_;
    const auto calls = callRepository_;
    const auto contacts = contactRepository_;
    const auto sipLookup = sipCallManager_;
    const auto logger = logger_;
    try {
        // The selection moves before the service is asked, because currentDomain() then yields the
        // domain to send.
        config->changeCurrentDomainByName(name);
        const Domain domain = config->currentDomain();
        users->changeDomain(domain, [this, alive, config, previous, answer, users, calls, contacts, sipLookup,
                                     logger](const Result<bool>& result) {
            if (result.isError()) {
                // The account stays where it was: selected, registered and
                // reachable by push as before.
                config->restoreCurrentDomainUuid(previous);
                // Both the lookup function and the manager it returns may be empty; registration
                // is then skipped and the rest of the rollback goes on.
                if (const auto sip = sipLookup ? sipLookup() : nullptr) sip->registerAccount();
                users->enableFCMNotification([](bool) {});
                // Only the error and the loading flag belong to the controller; restoring the
                // account above and answering below happen with or without it.
                if (alive.lock()) {
                    onError(result.getError());
                    setIsLoading(false);
                }
                answer(false);
                return;
            }
            // The single end of the success path, shared by the contact reload and the catch
            // block, so loading is cleared and the caller answered on either.
            const auto finish = [this, alive, answer] {
                if (alive.lock()) setIsLoading(false);
                answer(true);
            };
            calls->getVoiceDestinations([calls, contacts, logger, finish](const Result<QList<Destination>>& voice) {
                try {
                    // Only the first destination is saved. A failed or empty answer skips the
                    // saving, and the contacts are reloaded all the same.
                    if (voice.isSuccess() && !voice.value().isEmpty())
                        calls->saveDestinationSettings(voice.value().first());
                    contacts->reloadContactsByChangeDomain([finish](bool) { finish(); });
                } catch (...) {
                    if (logger)
                        logger->error(QStringLiteral("SettingsBloC.changeDomain: ") + AppError::current().describe());
                    // The domain has already changed at this point, so an error here is logged and
                    // the change still counts as done.
                    finish();
                }
            });
        });
    } catch (...) {
        config->restoreCurrentDomainUuid(previous);
        internalError(QStringLiteral("changeDomain"));
        setIsLoading(false);
        answer(false);
    }
}

void SettingsBloC::pushNoDisturb(bool on, std::function<void()> done)
{
    // Shows the requested state at once, before it is stored. If true is requested but store
    // returns false, the stream carries true and then false, an error follows, and
    // noDisturbStored_ is left alone.
    sinkAdd(noDisturb_, on);
    const bool stored = doNotDisturb_->store(on);
    if (stored != on) {
        sinkAdd(noDisturb_, stored);
        sinkAdd(errorMessageStream(), std::optional<QString>(CustomLocalizationsDelegate::stringsBase->settingNotSaved()));
    } else {
        sinkAdd(noDisturbStored_, stored);
    }
    std::weak_ptr<char> alive = alive_;
    const auto configs = configsRepository_;
    const auto path = doNotDisturb_;
    // Everything from here on uses the stored value, not the requested one. The push result is
    // ignored, so message notifications and registration are updated even if that step failed, and
    // the held references let them finish after the page has closed.
    const auto rest = [this, alive, stored, done, configs, path](bool) {
        // Message notifications follow the inverse of do-not-disturb.
        configs->setNotificationSMS(!stored);
        path->applyToRegistration(stored, [this, alive, stored, done] {
            if (alive.lock()) sinkAdd(noDisturb_, stored);
            if (done) done();
        });
    };
    // Do-not-disturb on turns push off, and off turns it on; either way the same remaining steps
    // follow. With stored true, push is disabled and message notifications are set to false.
    if (stored) userRepository_->disableFCMNotification(rest);
    else userRepository_->enableFCMNotification(rest);
}

void SettingsBloC::logout()
{
    std::weak_ptr<char> alive = alive_;
    try {
        // Each outcome publishes a result: true after its notice, or false followed by the failure
        // message. An answer that arrives after dispose is dropped.
        userRepository_->logOut([this, alive](const Result<bool>& result) {
            if (!alive.lock()) return;
            const bool signedOut = SignOutNotice::signedOut(result);
            // The notice first: the page reads it when the result arrives.
            if (signedOut) sinkAdd(signOutNotice_, SignOutNotice::leftBehind(result));
            sinkAdd(logoutResult_, signedOut);
            if (!signedOut) sinkAdd(errorMessageStream(), std::optional<QString>(SignOutNotice::failed()));
        });
    } catch (...) {
        if (logger_) logger_->error(QStringLiteral("SettingsBloC.logout: ") + AppError::current().describe());
        // An exception ends like a refused sign-out, so a page waiting for the result gets one
        // here too.
        sinkAdd(logoutResult_, false);
        sinkAdd(errorMessageStream(), std::optional<QString>(SignOutNotice::failed()));
    }
}

void SettingsBloC::dispose()
{
    // Cancelled before the streams close, so a do-not-disturb change made elsewhere no longer
    // publishes to noDisturb_.
    dndFollow_.cancel();
    noDisturbStored_.close();
    currentUser_.close();
    logoutResult_.close();
    signOutNotice_.close();
    domains_.close();
    businessNumber_.close();
    noDisturb_.close();
    destinations_.reset();
    // Answers still on their way find the controller gone.
    alive_.reset();
    callMode_.close();
    balance_.close();
    permissionDenied_.close();
    forwarding_.close();
    appSetting_.close();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
}
