#pragma once

#include "domain/models/real_time_configuration.h"
#include "domain/models/sip_config_model.h"
#include "domain/models/user.h"

#include <QString>

#include <optional>

// What is remembered about the signed-in user between runs. Reads throw
// TypeError when a stored text does not decode to its form.
class UserDao {
public:
    virtual ~UserDao() = default;

    virtual std::optional<User> getUser() = 0;
    virtual void saveUser(const User& user) = 0;
    virtual void removeStoredUser() = 0;

    virtual std::optional<QString> getCurrentDomain() = 0;
    virtual void saveCurrentDomain(const QString& uuid) = 0;

    virtual std::optional<SipConfigModel> getSipConfig() = 0;
    virtual bool saveSipConfig(const SipConfigModel& model) = 0;
    virtual void removeConfig() = 0;

    // The hub's subscriber token is a credential: kept in the secure store.
    virtual std::optional<RealTimeConfiguration> getRealTimeConfiguration() = 0;
    virtual void saveRealTimeConfiguration(const RealTimeConfiguration& config) = 0;
    virtual void removeRealTimeConfiguration() = 0;

    virtual void markAsLogin() = 0;
    virtual void maskAsLogout() = 0;

    virtual bool getTrustInDevice() = 0;
    virtual void saveTrustInDevice(bool trusted) = 0;
};
