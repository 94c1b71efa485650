/*
 * Splits the sign-in data between two stores: the token and the two-factor cookie go to the secure
 * store, the flags, device token and message length to the preferences. store() and prefs() pick
 * the target at each call and prefer an injected one. Nothing is caught here, so errors from a
 * store or from decoding reach the caller.
 */
#include "data/dao/token_dao_impl.h"

#include "data/converters/json_fields.h"
#include "data/converters/user_converter.h"
#include "data/secure/secure_store.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <stdexcept>

TokenDaoImpl::TokenDaoImpl(SecureStore* store, std::shared_ptr<Preferences> preferences)
    : store_(store), preferences_(std::move(preferences))
{
}

SecureStore& TokenDaoImpl::store() const
{
    return store_ ? *store_ : SecureStore::instance();
}

Preferences& TokenDaoImpl::prefs() const
{
    if (preferences_) return *preferences_;
    if (Preferences* p = PlatformServices::current().preferences.get()) return *p;
    throw std::runtime_error("no preference store");
}

std::optional<Token> TokenDaoImpl::getSavedToken()
{
    // No stored text gives an empty result, while a text that does not decode throws, so the
    // caller can tell the two apart.
    const std::optional<QString> text = store().readMigrating(tokenKey);
    if (!text) return std::nullopt;
    return UserConverter::tokenFromJson(JsonFields::parseObject(*text, QStringLiteral("the stored token")));
}

void TokenDaoImpl::saveNewToken(const Token& token)
{
    store().write(tokenKey, JsonFields::toText(UserConverter::tokenToJson(token)));
}

void TokenDaoImpl::removeSavedToken()
{
    // The legacy copy has to go as well: getSavedToken() reads through readMigrating(), which
    // could otherwise bring a removed token back.
    store().remove(tokenKey);
    store().removeLegacy(tokenKey);
}

bool TokenDaoImpl::saveCookeInfoForTwoFactorAuth(const QString& cookie)
{
    // A failure shows only as an exception from write(); the method never returns false.
    store().write(SecureStore::kTwoFactorCookie, cookie);
    return true;
}

std::optional<QString> TokenDaoImpl::getCookeInfoForTwoFactorAuth()
{
    return store().readMigrating(SecureStore::kTwoFactorCookie);
}

void TokenDaoImpl::saveTwoFactorEnabled(bool enabled)
{
    prefs().setValue(twoFaEnabledKey, enabled);
}

bool TokenDaoImpl::getTwoFactorEnabled()
{
    return prefs().value(twoFaEnabledKey).value_or(QVariant(false)).toBool();
}

void TokenDaoImpl::saveAuthCompleted(bool completed)
{
    prefs().setValue(authCompletedKey, completed);
}

bool TokenDaoImpl::getAuthCompleted()
{
    return prefs().value(authCompletedKey).value_or(QVariant(false)).toBool();
}

std::optional<QString> TokenDaoImpl::getSavedFCMDeviceToken()
{
    const std::optional<QVariant> value = prefs().value(deviceTokenKey);
    // A null value is treated as missing, since toString() would turn it into an empty token.
    if (!value || value->isNull()) return std::nullopt;
    return value->toString();
}

void TokenDaoImpl::removeFCMDeviceToken()
{
    prefs().remove(deviceTokenKey);
}

void TokenDaoImpl::saveMsgLength(int length)
{
    prefs().setValue(messageLengthKey, length);
}

int TokenDaoImpl::getMsgLength()
{
    // ok stays false for a missing value and for one that is not a number, so both give 320. A
    // stored 0 converts and is returned as 0.
    const std::optional<QVariant> value = prefs().value(messageLengthKey);
    bool ok = false;
    const int length = value ? value->toInt(&ok) : 0;
    return ok ? length : kDefaultMsgLength;
}
