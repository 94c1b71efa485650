#pragma once

#include "data/secure/secure_store_backend.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Preferences;

// Credentials of the signed-in user, kept in the operating system's secure
// store with an in-memory cache. The same key names in the preference store
// are legacy copies that are moved over when read. No operation raises:
// platform failures become "[SecureStore] ..." debug lines.
//
// A secret whose deletion fails is recorded as pending deletion (in the
// preferences, by key name only). Until it has been deleted it reads as
// absent, and init() deletes it again before anything reads it.
class SecureStore {
public:
    // The keys kept here, in the order of migration and of the first-run wipe.
    static const QString kSipConfig;           // "sip_config"
    static const QString kSipCachedPassword;   // "sip_cached_password"
    static const QString kToken;               // "TOKEN_KEY"
    static const QString kTwoFactorCookie;     // "twoFactorCookie"
    static const QString kBiometricInfo;       // "BiometricInfoStorageKey"
    static const QString kRealTimeConfiguration;  // "real_time_configurations"
    static const QStringList& migratedKeys();
    // The keys clearAll() removes: the token first, then the rest.
    static const QStringList& signOutKeys();

    // Preference keys of this store.
    static const QString kReadyPreference;        // "secure_store_ready"
    static const QString kNewInstallationPreference;  // "new_installation"
    static const QString kPendingDeletionPreference;  // "secure_store_pending_deletion"

    // `preferences` null: the platform's preference store, looked up at each use.
    SecureStore(std::shared_ptr<SecureStoreBackend> backend, std::shared_ptr<Preferences> preferences = nullptr);

    // The process's store, created at first use on the Secret Service.
    static SecureStore& instance();
    // For tests: replaces the process's store (null: the next use creates the real one).
    static void setInstanceForTesting(std::shared_ptr<SecureStore> store);

    // Start-up step: deletes pending secrets, wipes the items an earlier
    // installation left behind on a first run, moves legacy values over.
    void init();

    std::optional<QString> read(const QString& key);
    // read(), falling back to a legacy preference value, which is moved over.
    std::optional<QString> readMigrating(const QString& key);
    // False when the platform store refused it (the value stays cached for
    // this process).
    bool write(const QString& key, const QString& value);
    // False when the platform store refused it (the key is then pending deletion).
    bool remove(const QString& key);
    // Removes the sign-in credentials, secure and legacy; keeps the biometric record.
    void clearAll();
    // Removes the preference of that name when present.
    void removeLegacy(const QString& key);
    // readMigrating() for every key that has a legacy preference, in order.
    void migrateAll();

    QStringList pendingDeletions() const;

private:
    Preferences* prefs() const;
    void setPending(const QString& key, bool pending);
    // Deletes every pending key from the platform store; true when none is left.
    bool retryPendingDeletions();

    std::shared_ptr<SecureStoreBackend> backend_;
    std::shared_ptr<Preferences> preferences_;
    // A key mapped to nullopt is known to be absent; a missing key is unread.
    QHash<QString, std::optional<QString>> cache_;
};
