#include "ui/call_start/call_starter.h"

#include "access/device_permission_manager.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/call/disa_call/disa_call_manager.h"
#include "ui/call_start/call_start_pages.h"
#include "utils/logger.h"
#include "utils/one_shot_timer_impl.h"

#include <stdexcept>

CallStarter::CallStarter(CallStartRules rules, std::shared_ptr<ConfigsRepository> configs,
                         std::shared_ptr<CallRepository> calls, std::shared_ptr<DisaCallManager> disaCallManager,
                         std::shared_ptr<DevicePermissionManager> permissions, std::shared_ptr<Logger> logger,
                         ErrorHandlerBloC& errors, TimerFactory timers)
    : rules_(rules), configs_(std::move(configs)), calls_(std::move(calls)),
      disaCallManager_(std::move(disaCallManager)), permissions_(std::move(permissions)), logger_(std::move(logger)),
      errors_(errors), timers_(std::move(timers))
{
    if (!timers_) timers_ = [] { return std::make_unique<OneShotTimerImpl>(); };
}

CallStarter::~CallStarter() = default;

bool CallStarter::getSIPConfig()
{
    try {
        return configs_->getSIPCallConfig();
    } catch (...) {
        return false;
    }
}

bool CallStarter::getCellularConfig()
{
    try {
        return configs_->getDISACallConfig();
    } catch (...) {
        return true;
    }
}

bool CallStarter::requestCallPermission()
{
    return permissions_ ? permissions_->requestPermission() : true;
}

CallStarter::VerificationRequirement CallStarter::existPhoneNumberConfiguration()
{
    const VerificationRequirement noVerification{false, QString()};
    try {
        const auto stored = calls_->getSimPhoneNumber();
        if (stored.isError()) {
            if (rules_.showMobileNumberReadError) errors_.onError(stored.getError());
            return noVerification;
        }
        const std::optional<SimPhoneNumber>& number = stored.value();
        if (!number) return {true, std::nullopt};
        if (!number->verification) return {true, number->phoneNumber};
        return noVerification;
    } catch (...) {
        // The call still goes ahead, but the user learns that the number
        // could not be read.
        internalError(QStringLiteral("existPhoneNumberConfiguration: ") + AppError::current().describe());
        return noVerification;
    }
}

void CallStarter::internalError(const QString& what)
{
    logger_->log(what);
    errors_.onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
}

void CallStarter::initSipCall(const QString& number, const std::optional<QString>& contactId)
{
    try {
        if (rules_.permissionBeforeVoip && !requestCallPermission()) return;
        calls_->notifyInitCall(number);
        if (contactId && (!contactId->isEmpty() || rules_.countEmptyContactId)) configs_->saveContactAction(*contactId);
    } catch (...) {
        internalError(QStringLiteral("initSipCall: ") + AppError::current().describe());
    }
}

void CallStarter::publishConnection(const ConnectionRecord& record)
{
    if (!connection_.isClosed()) connection_.add(record);
}

void CallStarter::disaCall(const QString& number, const std::optional<QString>& contactName,
                           std::function<void()> done)
{
    const auto finish = [done] {
        if (done) done();
    };
    const bool connecting = rules_.cellularShowsConnecting;
    try {
        if (connecting) {
            const auto destination = calls_->getDestinationSettings();
            if (destination.isError()) {
                internalError(QStringLiteral("disaCall: ") + destination.getError().describe());
                publishConnection(std::nullopt);
                finish();
                return;
            }
            if (!destination.value()) {
                internalError(QStringLiteral("disaCall: no default voice number"));
                publishConnection(std::nullopt);
                finish();
                return;
            }
            QMap<QString, QString> record;
            record.insert(QStringLiteral("phone"), number);
            if (contactName) record.insert(QStringLiteral("contact"), *contactName);
            record.insert(QStringLiteral("domainCallerId"), destination.value()->destinationNumber);
            publishConnection(record);
        }
        if (!disaCallManager_) throw std::runtime_error("cellular calling is not available");
        std::weak_ptr<char> alive = alive_;
        disaCallManager_->makePhoneCall(number, [this, alive, connecting, finish](Result<std::optional<bool>> answer) {
            if (!alive.lock()) return;
            if (answer.isError()) {
                if (rules_.cellularShowsRequestError) {
                    logger_->log(QStringLiteral("disaCall: ") + answer.getError().describe());
                    errors_.onError(answer.getError());
                } else {
                    internalError(QStringLiteral("disaCall: ") + answer.getError().describe());
                }
            }
            if (connecting) publishConnection(std::nullopt);
            finish();
        });
    } catch (...) {
        internalError(QStringLiteral("disaCall: ") + AppError::current().describe());
        if (connecting) publishConnection(std::nullopt);
        finish();
    }
}

void CallStarter::afterVerification(const QString& number, const std::optional<QString>& contactName,
                                    std::function<void()> done)
{
    // Timers that have run are dropped here, never from their own action.
    std::erase_if(waits_, [](const std::unique_ptr<OneShotTimer>& t) { return !t->isActive(); });
    std::unique_ptr<OneShotTimer> timer = timers_();
    OneShotTimer* wait = timer.get();
    waits_.push_back(std::move(timer));
    std::weak_ptr<char> alive = alive_;
    wait->start(kAfterVerificationMs, [this, alive, number, contactName, done] {
        if (!alive.lock()) return;
        if (rules_.permissionBeforeCellular) requestCallPermission();
        disaCall(number, contactName, done);
    });
}

void CallStarter::cellularAfterChecks(const QString& number, const std::optional<QString>& contactName,
                                      std::function<void()> done)
{
    if (rules_.permissionBeforeCellular) requestCallPermission();
    disaCall(number, contactName, std::move(done));
}

void CallStarter::callAction(CallStartPages& pages, const QString& number, const std::optional<QString>& contactId,
                             const std::optional<QString>& contactName, std::function<void()> done)
{
    const auto finish = [done] {
        if (done) done();
    };
    // Both switches are read, in this order, before anything is decided.
    const bool voip = getSIPConfig();
    const int mode = ConfigsRepository::callModeOf(voip, getCellularConfig());
    if (mode == ConfigsRepository::kCallModeVoip) {
        initSipCall(number, contactId);
        finish();
        return;
    }
    if (mode != ConfigsRepository::kCallModeCellular) {
        pages.showNoCallConfiguration();
        finish();
        return;
    }
    const VerificationRequirement requirement = existPhoneNumberConfiguration();
    if (!requirement.validate) {
        cellularAfterChecks(number, contactName, finish);
        return;
    }
    std::weak_ptr<char> alive = alive_;
    pages.verifyMobileNumber(requirement.phoneNumber, rules_.verificationAsGlobalPages,
                             [this, alive, number, contactName, finish](bool verified) {
                                 if (!alive.lock()) return;
                                 if (!verified) {
                                     finish();
                                     return;
                                 }
                                 afterVerification(number, contactName, finish);
                             });
}

void CallStarter::dispose()
{
    alive_.reset();
    waits_.clear();
    connection_.close();
}
