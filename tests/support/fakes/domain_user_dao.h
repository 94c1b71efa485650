#pragma once

#include "data/dao/user_dao.h"

#include <optional>

// The signed-in user's store where only the current domain is of use.
class DomainUserDao : public UserDao {
public:
    DomainUserDao() = default;
    explicit DomainUserDao(QString current) : domain(std::move(current)) {}

    std::optional<User> getUser() override { return std::nullopt; }
    void saveUser(const User&) override {}
    void removeStoredUser() override {}
    std::optional<QString> getCurrentDomain() override { return domain; }
    void saveCurrentDomain(const QString& uuid) override { domain = uuid; }
    std::optional<SipConfigModel> getSipConfig() override { return std::nullopt; }
    bool saveSipConfig(const SipConfigModel&) override { return true; }
    void removeConfig() override {}
    std::optional<RealTimeConfiguration> getRealTimeConfiguration() override { return std::nullopt; }
    void saveRealTimeConfiguration(const RealTimeConfiguration&) override {}
    void removeRealTimeConfiguration() override {}
    void markAsLogin() override {}
    void maskAsLogout() override {}
    bool getTrustInDevice() override { return false; }
    void saveTrustInDevice(bool) override {}

    std::optional<QString> domain;
};
