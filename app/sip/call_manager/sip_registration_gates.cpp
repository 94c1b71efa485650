#include "sip/call_manager/sip_registration_gates.h"

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "sip/call_manager/call_manager_support.h"
#include "utils/logger.h"

#include <optional>
#include <utility>

SipRegistrationGates::SipRegistrationGates(CallManagerSupport& support, std::shared_ptr<UserRepository> userRepository,
                                           std::shared_ptr<ConfigsRepository> configsRepository,
                                           std::shared_ptr<DevicePermissionManager> devicePermissionManager)
    : support_(support), userRepository_(std::move(userRepository)), configsRepository_(std::move(configsRepository)),
      devicePermissionManager_(std::move(devicePermissionManager))
{
}

SipRegistrationGates::Outcome SipRegistrationGates::check(SipConfigModel& account) const
{
    std::shared_ptr<AccessManager> access;
    try {
        access = support_.accessManager();
    } catch (...) {
        support_.logError(QStringLiteral("registration: no access flags"), std::current_exception());
        return Outcome::closed;
    }
    if (!access->hasCallAccess() && !access->hasVoicemailAccess()) return Outcome::noRole;
    try {
        if (!devicePermissionManager_->requestPermission()) return Outcome::closed;
        if (configsRepository_->getCallMode() != ConfigsRepository::kCallModeVoip) return Outcome::closed;
    } catch (...) {
        support_.logError(QStringLiteral("registration gates"), std::current_exception());
        return Outcome::closed;
    }
    std::optional<SipConfigModel> stored;
    try {
        stored = userRepository_->getSIPConfig();
    } catch (...) {
        if (Logger* logger = support_.logger())
            logger->error(QStringLiteral("SipCallManager: the SIP account cannot be read - ") +
                          CallManagerSupport::describe(std::current_exception()));
        return Outcome::closed;
    }
    if (!stored || stored->extension.isEmpty() || stored->user.isEmpty()) return Outcome::closed;
    account = *stored;
    return Outcome::pass;
}
