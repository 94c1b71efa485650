#pragma once

#include "domain/models/sip_config_model.h"

#include <functional>
#include <memory>

class CallManagerSupport;
class ConfigsRepository;
class DevicePermissionManager;
class UserRepository;

// What must hold before the stored SIP account is registered: the call or
// voicemail role, the device permission, the VoIP calling mode, a stored
// account with an extension and a domain.
class SipRegistrationGates {
public:
    enum class Outcome {
        pass,
        noRole,   // neither the call nor the voicemail role
        closed,   // another gate is closed, or something could not be read
    };

    SipRegistrationGates(CallManagerSupport& support, std::shared_ptr<UserRepository> userRepository,
                         std::shared_ptr<ConfigsRepository> configsRepository,
                         std::shared_ptr<DevicePermissionManager> devicePermissionManager);

    // Checks the gates in order; `account` receives the stored account when
    // every gate passes.
    Outcome check(SipConfigModel& account) const;

private:
    CallManagerSupport& support_;
    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<DevicePermissionManager> devicePermissionManager_;
};
