/*
 * Serves secrets from an in-memory cache in front of a keyring backend, and keeps its own
 * bookkeeping (ready flag, pending deletions, legacy copies) in the preference store. Reads
 * consult the cache first, then the pending list, then the backend; writes and removals change the
 * cache before the backend, so this process sees the new state even when the keyring refuses it.
 * init() should run before other reads, because it retries pending deletions and decides whether
 * older keyring items are wiped or kept.
 */
#include "data/secure/secure_store.h"

#include "data/secure/keychain_secure_store_backend.h"
#include "platform/core/platform_services.h"
#include "platform/core/preferences.h"

#include <QCoreApplication>
#include <QDebug>

const QString SecureStore::kSipConfig = QStringLiteral("sip_config");
const QString SecureStore::kSipCachedPassword = QStringLiteral("sip_cached_password");
const QString SecureStore::kToken = QStringLiteral("TOKEN_KEY");
const QString SecureStore::kTwoFactorCookie = QStringLiteral("twoFactorCookie");
const QString SecureStore::kBiometricInfo = QStringLiteral("BiometricInfoStorageKey");
const QString SecureStore::kRealTimeConfiguration = QStringLiteral("real_time_configurations");
const QString SecureStore::kReadyPreference = QStringLiteral("secure_store_ready");
const QString SecureStore::kNewInstallationPreference = QStringLiteral("new_installation");
const QString SecureStore::kPendingDeletionPreference = QStringLiteral("secure_store_pending_deletion");

namespace {
std::shared_ptr<SecureStore>& storeSlot()
{
    // Built on the first call, so it does not depend on the initialization order of statics in
    // other files.
    static std::shared_ptr<SecureStore> store;
    return store;
}
}  // namespace

const QStringList& SecureStore::migratedKeys()
{
    static const QStringList keys{kSipConfig, kSipCachedPassword, kToken, kTwoFactorCookie, kBiometricInfo,
                                  kRealTimeConfiguration};
    return keys;
}

const QStringList& SecureStore::signOutKeys()
{
    // The biometric and real-time keys are migrated but are not listed here, so clearAll() leaves
    // both in place.
    static const QStringList keys{kToken, kSipConfig, kSipCachedPassword, kTwoFactorCookie};
    return keys;
}

SecureStore::SecureStore(std::shared_ptr<SecureStoreBackend> backend, std::shared_ptr<Preferences> preferences)
    : backend_(std::move(backend)), preferences_(std::move(preferences))
{
}

SecureStore& SecureStore::instance()
{
    std::shared_ptr<SecureStore>& store = storeSlot();
    if (!store) {
        QString service = QCoreApplication::applicationName();
        if (service.isEmpty()) service = QStringLiteral("Quorvix");
        store = std::make_shared<SecureStore>(std::make_shared<KeychainSecureStoreBackend>(service));
    }
    return *store;
}

void SecureStore::setInstanceForTesting(std::shared_ptr<SecureStore> store)
{
    storeSlot() = std::move(store);
}

Preferences* SecureStore::prefs() const
{
    if (preferences_) return preferences_.get();
    return PlatformServices::current().preferences.get();
}

QStringList SecureStore::pendingDeletions() const
{
    Preferences* p = prefs();
    if (!p) return {};
    return p->value(kPendingDeletionPreference).value_or(QVariant()).toStringList();
}

void SecureStore::setPending(const QString& key, bool pending)
{
    Preferences* p = prefs();
    if (!p) return;
    QStringList keys = pendingDeletions();
    // Nothing to change: marking a key already listed, or clearing one that is not, returns here.
    // This keeps the list free of duplicates and avoids a needless preference write.
    if (pending == keys.contains(key)) return;
    if (pending) keys.append(key);
    else keys.removeAll(key);
    if (keys.isEmpty()) p->remove(kPendingDeletionPreference);
    else p->setValue(kPendingDeletionPreference, keys);
}

bool SecureStore::retryPendingDeletions()
{
    bool allDone = true;
    // The loop walks a copy of the list, so setPending() can rewrite the stored one meanwhile.
    for (const QString& key : pendingDeletions()) {
        const auto outcome = backend_->remove(key);
        if (outcome.ok) {
            setPending(key, false);
        } else {
            qDebug().noquote() << "[SecureStore] delete" << key << "error:" << outcome.error;
            allDone = false;
        }
        // Cached as absent after a failure too, so a later read() in this run does not reach the
        // undeleted secret.
        cache_.insert(key, std::nullopt);
    }
    return allDone;
}

void SecureStore::init()
{
    Preferences* p = prefs();
    if (!p) {
        qDebug().noquote() << "[SecureStore] init error: no preference store";
        return;
    }
    // Secrets whose deletion failed in an earlier run go first, before any read.
    retryPendingDeletions();

    if (p->value(kReadyPreference).value_or(QVariant(false)).toBool()) {
        migrateAll();
        return;
    }
    // A first run has neither the installation mark nor any legacy key. With only a legacy
    // "TOKEN_KEY" present, for example, firstRun turns false, the keyring is left alone and the
    // token is migrated below.
    bool firstRun = !p->contains(kNewInstallationPreference);
    for (const QString& key : migratedKeys()) firstRun = firstRun && !p->contains(key);
    if (firstRun) {
        // Items an earlier installation left in the keyring must not sign
        // this one in. The cache is neither consulted nor changed.
        bool failed = false;
        for (const QString& key : migratedKeys()) {
            const auto outcome = backend_->remove(key);
            if (!outcome.ok) {
                qDebug().noquote() << "[SecureStore] init error:" << outcome.error;
                // The pending mark makes read() withhold the leftover item during this run as
                // well.
                setPending(key, true);
                failed = true;
            }
        }
        // Stays not ready, so the next start wipes again.
        if (failed) return;
    }
    // Set only after a complete wipe or when none was due; later starts then skip the wipe and
    // would otherwise lose the stored sign-in to it.
    p->setValue(kReadyPreference, true);
    migrateAll();
}

std::optional<QString> SecureStore::read(const QString& key)
{
    // A hit may hold nullopt, which answers "absent" without asking the backend.
    if (const auto it = cache_.constFind(key); it != cache_.constEnd()) return *it;
    // The cache check comes first on purpose: after a refused write() to a pending key, this
    // process still reads the new value, while the next start deletes what the keyring holds.
    if (pendingDeletions().contains(key)) {
        // Never hand out a secret that should have been deleted.
        const auto outcome = backend_->remove(key);
        if (outcome.ok) setPending(key, false);
        else qDebug().noquote() << "[SecureStore] delete" << key << "error:" << outcome.error;
        cache_.insert(key, std::nullopt);
        return std::nullopt;
    }
    const auto outcome = backend_->read(key);
    // A failed read is not cached, so the next call asks the backend again instead of taking the
    // key for absent.
    if (!outcome.ok) {
        qDebug().noquote() << "[SecureStore] read" << key << "error:" << outcome.error;
        return std::nullopt;
    }
    cache_.insert(key, outcome.value);
    return outcome.value;
}

std::optional<QString> SecureStore::readMigrating(const QString& key)
{
    // A value in the secure store wins over the legacy copy, which is dropped unread.
    if (const std::optional<QString> value = read(key)) {
        removeLegacy(key);
        return value;
    }
    Preferences* p = prefs();
    if (!p) return std::nullopt;
    const std::optional<QVariant> legacy = p->value(key);
    if (!legacy || legacy->isNull()) return std::nullopt;
    const QString text = legacy->toString();
    if (write(key, text)) {
        p->remove(key);
        qDebug().noquote() << "[SecureStore]" << key << "migrated out of the preference store";
    } else {
        // The legacy copy is the only lasting one: keep it until a write succeeds.
        qDebug().noquote() << "[SecureStore] migrate" << key << "error: the secure store refused the value";
    }
    return text;
}

bool SecureStore::write(const QString& key, const QString& value)
{
    cache_.insert(key, value);
    const auto outcome = backend_->write(key, value);
    if (!outcome.ok) {
        qDebug().noquote() << "[SecureStore] write" << key << "error:" << outcome.error;
        return false;
    }
    // Clears an older pending mark; otherwise the next init() would delete the value just stored.
    setPending(key, false);
    return true;
}

bool SecureStore::remove(const QString& key)
{
    // Done before the backend call, so the secret reads as absent even if the deletion fails.
    cache_.insert(key, std::nullopt);
    const auto outcome = backend_->remove(key);
    if (!outcome.ok) {
        qDebug().noquote() << "[SecureStore] delete" << key << "error:" << outcome.error;
        setPending(key, true);
        return false;
    }
    setPending(key, false);
    return true;
}

void SecureStore::clearAll()
{
    // The result of remove() is not checked: a refused key is already marked pending, and the
    // remaining keys must still be processed.
    for (const QString& key : signOutKeys()) {
        remove(key);
        // A legacy copy left here would be picked up by the next readMigrating() and restore the
        // removed credential.
        removeLegacy(key);
    }
}

void SecureStore::removeLegacy(const QString& key)
{
    Preferences* p = prefs();
    if (p && p->contains(key)) p->remove(key);
}

void SecureStore::migrateAll()
{
    Preferences* p = prefs();
    if (!p) return;
    // Keys without a legacy value are skipped, which spares a keyring access for each at start-up.
    // A value whose earlier migration failed still has its preference and is tried again here.
    for (const QString& key : migratedKeys())
        if (p->contains(key)) readMigrating(key);
}
