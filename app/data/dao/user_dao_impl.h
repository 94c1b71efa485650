/*
 * Implements UserDao over two back ends, a secure store and preferences, covering the user,
 * domain, SIP and real-time settings, login state and device trust. Both members stay empty after
 * default construction, so code reaches the back ends through store() and prefs().
 */
#pragma once

#include "data/dao/user_dao.h"

#include <memory>

class Preferences;
class SecureStore;

class UserDaoImpl : public UserDao {
public:
    // These texts name entries already saved on devices: changing one leaves the old value unread.
    static const QString kUserKey;             // "user_preferences"
    static const QString kDomainKey;           // "pbx_domain_id"
    static const QString kLoginInfoKey;        // "login_info"
    static const QString kTrustDeviceKey;      // "trust_device_preferences"

    // The process's secure store and the platform's preferences, looked up at each use.
    UserDaoImpl() = default;
    // The store is a raw pointer and must outlive this object; the preferences are kept alive by
    // shared ownership.
    UserDaoImpl(SecureStore* store, std::shared_ptr<Preferences> preferences);

    std::optional<User> getUser() override;
    void saveUser(const User& user) override;
    void removeStoredUser() override;
    std::optional<QString> getCurrentDomain() override;
    void saveCurrentDomain(const QString& uuid) override;
    std::optional<SipConfigModel> getSipConfig() override;
    bool saveSipConfig(const SipConfigModel& model) override;
    void removeConfig() override;
    std::optional<RealTimeConfiguration> getRealTimeConfiguration() override;
    void saveRealTimeConfiguration(const RealTimeConfiguration& config) override;
    void removeRealTimeConfiguration() override;
    void markAsLogin() override;
    void maskAsLogout() override;
    bool getTrustInDevice() override;
    void saveTrustInDevice(bool trusted) override;

private:
    SecureStore& store() const;
    Preferences& prefs() const;
    std::optional<QString> prefText(const QString& key) const;

    // Null after default construction, so never dereference it without a check.
    SecureStore* store_ = nullptr;
    std::shared_ptr<Preferences> preferences_;
};
