/*
 * Remembers the signed-in user across two stores: the SIP account and the real-time configuration
 * go to the secure store, and the user, domain, login flag and device trust to the preferences.
 * Structured values are saved as JSON text through UserConverter and parsed again on each read,
 * with no copy kept in memory. Errors are not caught, so a missing preference store or a text that
 * does not decode reaches the caller as an exception.
 */
#include "data/dao/user_dao_impl.h"

#include "data/converters/json_fields.h"
#include "data/converters/user_converter.h"
#include "data/secure/secure_store.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <stdexcept>

// These names are the link to values saved in earlier runs; a changed name reads as if nothing had
// been stored.
const QString UserDaoImpl::kUserKey = QStringLiteral("user_preferences");
const QString UserDaoImpl::kDomainKey = QStringLiteral("pbx_domain_id");
const QString UserDaoImpl::kLoginInfoKey = QStringLiteral("login_info");
const QString UserDaoImpl::kTrustDeviceKey = QStringLiteral("trust_device_preferences");

UserDaoImpl::UserDaoImpl(SecureStore* store, std::shared_ptr<Preferences> preferences)
    : store_(store), preferences_(std::move(preferences))
{
}

// An injected store is used if there is one, otherwise the process's shared instance.
SecureStore& UserDaoImpl::store() const
{
    return store_ ? *store_ : SecureStore::instance();
}

Preferences& UserDaoImpl::prefs() const
{
    // Looked up on each call, so a platform store provided after construction is still found.
    if (preferences_) return *preferences_;
    if (Preferences* p = PlatformServices::current().preferences.get()) return *p;
    throw std::runtime_error("no preference store");
}

// Text of a preference, or nothing when the key is missing or holds a null value. Without the null
// check, getUser() would try to parse an empty string instead of reporting that no user is stored.
std::optional<QString> UserDaoImpl::prefText(const QString& key) const
{
    const std::optional<QVariant> value = prefs().value(key);
    if (!value || value->isNull()) return std::nullopt;
    return value->toString();
}

std::optional<User> UserDaoImpl::getUser()
{
    const auto text = prefText(kUserKey);
    if (!text) return std::nullopt;
    return UserConverter::userFromJsonLocalStorage(JsonFields::parseObject(*text, QStringLiteral("the stored user")));
}

// Must write the form that userFromJsonLocalStorage() reads, so change the two converters
// together.
void UserDaoImpl::saveUser(const User& user)
{
    prefs().setValue(kUserKey, JsonFields::toText(UserConverter::userToJsonLocalStorage(user)));
}

void UserDaoImpl::removeStoredUser()
{
    prefs().remove(kUserKey);
}

std::optional<QString> UserDaoImpl::getCurrentDomain()
{
    return prefText(kDomainKey);
}

void UserDaoImpl::saveCurrentDomain(const QString& uuid)
{
    prefs().setValue(kDomainKey, uuid);
}

std::optional<SipConfigModel> UserDaoImpl::getSipConfig()
{
    const auto text = store().readMigrating(SecureStore::kSipConfig);
    if (!text) return std::nullopt;
    return UserConverter::sipConfigModelFromJson(JsonFields::parseObject(*text, QStringLiteral("the SIP account")));
}

// Always true when it returns; a failed write shows as an exception.
bool UserDaoImpl::saveSipConfig(const SipConfigModel& model)
{
    store().write(SecureStore::kSipConfig, JsonFields::toText(UserConverter::sipConfigToLocalStorage(model)));
    return true;
}

void UserDaoImpl::removeConfig()
{
    // Both copies are removed, because getSipConfig() reads through readMigrating() and could
    // otherwise find the legacy one again.
    store().remove(SecureStore::kSipConfig);
    store().removeLegacy(SecureStore::kSipConfig);
}

std::optional<RealTimeConfiguration> UserDaoImpl::getRealTimeConfiguration()
{
    const auto text = store().readMigrating(SecureStore::kRealTimeConfiguration);
    if (!text) return std::nullopt;
    return UserConverter::realTimeConfigurationFromLocalStorage(
        JsonFields::parseObject(*text, QStringLiteral("the real-time configuration")));
}

void UserDaoImpl::saveRealTimeConfiguration(const RealTimeConfiguration& config)
{
    // The new value is written before the legacy copy is removed, so if the write throws, the
    // legacy copy is still there.
    store().write(SecureStore::kRealTimeConfiguration, JsonFields::toText(UserConverter::realTimeConfigurationToLocalStorage(config)));
    store().removeLegacy(SecureStore::kRealTimeConfiguration);
}

void UserDaoImpl::removeRealTimeConfiguration()
{
    store().remove(SecureStore::kRealTimeConfiguration);
    store().removeLegacy(SecureStore::kRealTimeConfiguration);
}

void UserDaoImpl::markAsLogin()
{
    prefs().setValue(kLoginInfoKey, true);
}

// Stores false under the login key and touches nothing else: the user, SIP account and real-time
// configuration stay until their own remove methods are called.
void UserDaoImpl::maskAsLogout()
{
    prefs().setValue(kLoginInfoKey, false);
}

bool UserDaoImpl::getTrustInDevice()
{
    // A device is not trusted until true has been saved, since a missing key reads as false.
    return prefs().value(kTrustDeviceKey).value_or(QVariant(false)).toBool();
}

void UserDaoImpl::saveTrustInDevice(bool trusted)
{
    prefs().setValue(kTrustDeviceKey, trusted);
}
