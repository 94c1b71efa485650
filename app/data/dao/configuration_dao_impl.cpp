/*
 * Maps each call setting to one boolean in the preference store: the getters go through read() and
 * the setters through write(). Those two helpers catch whatever the store throws, so callers get a
 * fallback value or false instead of an exception. The store itself is resolved by prefs() inside
 * their try blocks, which makes a missing store one more logged failure.
 */
#include "data/dao/configuration_dao_impl.h"

#include "domain/exceptions/app_error.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"
#include "utils/logger.h"

#include <stdexcept>

const QString ConfigurationDaoImpl::kDisaCallKey = QStringLiteral("disa_call");
const QString ConfigurationDaoImpl::kSipCallKey = QStringLiteral("sip_call");
const QString ConfigurationDaoImpl::kNoDisturbKey = QStringLiteral("no_disturb");
const QString ConfigurationDaoImpl::kNotificationSmsKey = QStringLiteral("notification_sms");
const QString ConfigurationDaoImpl::kPlayConfirmationKey = QStringLiteral("play_confirmation");
const QString ConfigurationDaoImpl::kRealDndKey = QStringLiteral("real_dnd");
const QString ConfigurationDaoImpl::kNewInstallationKey = QStringLiteral("new_installation");

ConfigurationDaoImpl::ConfigurationDaoImpl(std::shared_ptr<Logger> logger, std::shared_ptr<Preferences> preferences)
    : logger_(std::move(logger)), preferences_(std::move(preferences))
{
}

// An injected store wins; otherwise the platform's is looked up again on each call, so one
// provided after construction is still found. Throws when there is neither, so call it only where
// the exception is caught, as read() and write() do.
Preferences& ConfigurationDaoImpl::prefs() const
{
    if (preferences_) return *preferences_;
    if (Preferences* p = PlatformServices::current().preferences.get()) return *p;
    throw std::runtime_error("no preference store");
}

bool ConfigurationDaoImpl::read(const QString& key, bool absent, bool onError, bool storeAbsent)
{
    try {
        const std::optional<QVariant> value = prefs().value(key);
        // A null QVariant counts as absent, because toBool() on it would give false and hide a
        // default of true.
        if (value && !value->isNull()) return value->toBool();
        // Still inside the try: if storing the default throws, the caller gets onError and not
        // absent.
        if (storeAbsent) prefs().setValue(key, absent);
        return absent;
    } catch (...) {
        if (logger_) logger_->error(QStringLiteral("[ConfigurationDao] read %1: %2").arg(key, AppError::current().describe()));
        return onError;
    }
}

bool ConfigurationDaoImpl::write(const QString& key, bool value)
{
    try {
        prefs().setValue(key, value);
        return true;
    } catch (...) {
        if (logger_) logger_->error(QStringLiteral("[ConfigurationDao] write %1: %2").arg(key, AppError::current().describe()));
        return false;
    }
}

bool ConfigurationDaoImpl::getDISACallConfig() { return read(kDisaCallKey, true, true); }
bool ConfigurationDaoImpl::setDISACall(bool on) { return write(kDisaCallKey, on); }
bool ConfigurationDaoImpl::getSIPCallConfig() { return read(kSipCallKey, false, false); }
bool ConfigurationDaoImpl::setSIPCall(bool on) { return write(kSipCallKey, on); }
bool ConfigurationDaoImpl::getNoDisturbValue() { return read(kNoDisturbKey, false, false, true); }
bool ConfigurationDaoImpl::setNoDisturbValue(bool on) { return write(kNoDisturbKey, on); }
// The two fallbacks differ here: a missing key gives true and is stored, while a store that throws
// gives false and nothing is stored.
bool ConfigurationDaoImpl::getNotificationSMS() { return read(kNotificationSmsKey, true, false, true); }
bool ConfigurationDaoImpl::setNotificationSMS(bool on) { return write(kNotificationSmsKey, on); }
bool ConfigurationDaoImpl::getPlayConfirmationValue() { return read(kPlayConfirmationKey, false, false); }
bool ConfigurationDaoImpl::setPlayConfirmation(bool on) { return write(kPlayConfirmationKey, on); }
bool ConfigurationDaoImpl::getRealDND() { return read(kRealDndKey, false, false); }
bool ConfigurationDaoImpl::setRealDND(bool on) { return write(kRealDndKey, on); }
bool ConfigurationDaoImpl::isNewInstallation() { return read(kNewInstallationKey, true, true); }
bool ConfigurationDaoImpl::setFirstConfigurationFinish() { return write(kNewInstallationKey, false); }
