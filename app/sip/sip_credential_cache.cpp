#include "sip/sip_credential_cache.h"

#include "data/secure/secure_store.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

const QString SipCredentialCache::kExtensionKey = QStringLiteral("sip_cached_extension");
const QString SipCredentialCache::kDomainKey = QStringLiteral("sip_cached_fs_domain");
const QString SipCredentialCache::kServerKey = QStringLiteral("sip_cached_fs_server");

SipCredentialCache::SipCredentialCache(SecureStore* store, std::shared_ptr<Preferences> preferences)
    : store_(store), preferences_(std::move(preferences))
{
}

SecureStore& SipCredentialCache::store() const
{
    return store_ ? *store_ : SecureStore::instance();
}

Preferences* SipCredentialCache::prefs() const
{
    return preferences_ ? preferences_.get() : PlatformServices::current().preferences.get();
}

void SipCredentialCache::save(const Values& values) const
{
    if (!values.complete()) return;
    try {
        Preferences* p = prefs();
        if (!p) return;
        p->setValue(kExtensionKey, *values.extension);
        if (!store().write(SecureStore::kSipCachedPassword, *values.password)) return;
        p->setValue(kDomainKey, *values.domain);
        p->setValue(kServerKey, *values.server);
    } catch (...) {
        // A store that refuses ends the writing; the copy in memory stands.
    }
}

void SipCredentialCache::loadMissing(Values& values) const
{
    try {
        Preferences* p = prefs();
        const auto text = [p](const QString& key) -> std::optional<QString> {
            if (!p) return std::nullopt;
            const std::optional<QVariant> v = p->value(key);
            if (!v || v->isNull() || v->toString().isEmpty()) return std::nullopt;
            return v->toString();
        };
        if (!values.extension) values.extension = text(kExtensionKey);
        if (!values.password) {
            const std::optional<QString> password = store().readMigrating(SecureStore::kSipCachedPassword);
            if (password && !password->isEmpty()) values.password = password;
        }
        if (!values.domain) values.domain = text(kDomainKey);
        if (!values.server) values.server = text(kServerKey);
    } catch (...) {
        // An unreadable store ends the loading with what was read.
    }
}

void SipCredentialCache::clear() const
{
    try {
        store().remove(SecureStore::kSipCachedPassword);
    } catch (...) {
    }
    try {
        if (Preferences* p = prefs()) {
            for (const QString& key : {kExtensionKey, kDomainKey, kServerKey}) p->remove(key);
        }
    } catch (...) {
    }
}
