/*
 * Writes and removes the secure-store record that ties this device to its user. Saving combines a
 * fresh random secret with the user read from the DAO, stores the three fields as JSON text and
 * returns the same values as a map. Removing clears the store entry and the preference under the
 * same key. The store and the preferences can be passed to the constructor; otherwise the shared
 * ones are looked up at each use.
 */
#include "local_biometrics_auth/local_biometrics_auth_impl.h"

#include "data/converters/json_fields.h"
#include "data/dao/user_dao.h"
#include "data/secure/secure_store.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <QRandomGenerator>

#include <array>
#include <stdexcept>

LocalBiometricsAuthImpl::LocalBiometricsAuthImpl(std::shared_ptr<Logger> logger, std::shared_ptr<UserDao> userDao,
                                                 SecureStore* store, std::shared_ptr<Preferences> preferences)
    : logger_(std::move(logger)), userDao_(std::move(userDao)), store_(store), preferences_(std::move(preferences))
{
}

// A store passed to the constructor is held by raw pointer and not owned, so it must outlive this
// object.
SecureStore& LocalBiometricsAuthImpl::store() const
{
    return store_ ? *store_ : SecureStore::instance();
}

bool LocalBiometricsAuthImpl::authenticate(const QString& /*reason*/)
{
    return false;
}

QMap<QString, QString> LocalBiometricsAuthImpl::saveBiometricAuthMethod()
{
    const std::optional<User> user = userDao_->getUser();
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString secret;
    // Zero padding gives each word exactly 8 hex digits (0x1f becomes "0000001f"), so the secret
    // always has 64 characters for its 256 random bits.
    for (const quint32 w : words) secret += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));

    // Without a user, or without an email, the fields are empty strings rather than missing, and
    // the record is still written.
    const QMap<QString, QString> record{{QStringLiteral("token"), secret},
                                        {QStringLiteral("user"), user ? user->email.value_or(QString()) : QString()},
                                        {QStringLiteral("id"), user ? user->id : QString()}};
    const QJsonObject json{{QStringLiteral("token"), record.value(QStringLiteral("token"))},
                           {QStringLiteral("user"), record.value(QStringLiteral("user"))},
                           {QStringLiteral("id"), record.value(QStringLiteral("id"))}};
    // A record the secure store refused would be registered with the service
    // while this computer keeps nothing lasting: the caller must know.
    if (!store().write(SecureStore::kBiometricInfo, JsonFields::toText(json)))
        throw std::runtime_error("the secure store refused the biometric record");
    return record;
}

bool LocalBiometricsAuthImpl::removeBiometricAuthMethod()
{
    store().remove(SecureStore::kBiometricInfo);
    Preferences* prefs = preferences_ ? preferences_.get() : PlatformServices::current().preferences.get();
    // The store entry is dealt with first, so missing preferences change only the return value.
    if (!prefs) return false;
    prefs->remove(SecureStore::kBiometricInfo);
    return true;
}
