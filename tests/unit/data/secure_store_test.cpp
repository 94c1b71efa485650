/*
 * Exercises SecureStore over an in-memory keyring and fake preferences, then TokenDaoImpl on top
 * of that store. Tests seed backend->items or prefs->values directly, act through the store or the
 * DAO, and then inspect the stored values and the calls the backend recorded. Because the store
 * remembers what it has read, a value has to be seeded before the key's first successful read.
 * Replacing the store through restart() drops that memory while the keyring and preferences live
 * on, which is how the tests tell a persisted result from a remembered one.
 */
#include "data/dao/token_dao_impl.h"
#include "data/secure/secure_store.h"
#include "domain/exceptions/type_error.h"
#include "support/fakes/fake_preferences.h"
#include "support/fakes/in_memory_secure_store_backend.h"

#include <gtest/gtest.h>

namespace {

class SecureStoreTest : public ::testing::Test {
protected:
    // Declared before the store because members are initialised in declaration order and the
    // store's initialiser uses both of these. Tests simulate a missing keyring with available =
    // false, and a refused delete by adding the key to failDeletes.
    std::shared_ptr<InMemorySecureStoreBackend> backend = std::make_shared<InMemorySecureStoreBackend>();
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
    std::unique_ptr<SecureStore> store = std::make_unique<SecureStore>(backend, prefs);

    // A new store object over the same keyring and preferences: the next start.
    void restart() { store = std::make_unique<SecureStore>(backend, prefs); }
};

// A key found missing is remembered just like a found value, so asking again for an absent entry
// costs no further keyring access.
TEST_F(SecureStoreTest, ReadIsCachedIncludingAbsence)
{
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("t"));
    EXPECT_EQ(store->read(QStringLiteral("TOKEN_KEY")), QStringLiteral("t"));
    EXPECT_EQ(store->read(QStringLiteral("TOKEN_KEY")), QStringLiteral("t"));
    EXPECT_FALSE(store->read(QStringLiteral("sip_config")).has_value());
    EXPECT_FALSE(store->read(QStringLiteral("sip_config")).has_value());
    // Four reads were made but only two reached the backend, one for each key.
    EXPECT_EQ(backend->reads, (QStringList{QStringLiteral("TOKEN_KEY"), QStringLiteral("sip_config")}));

    // Removing updates the remembered value too: the read after it finds nothing, and the
    // backend's read count stays at 2.
    store->remove(QStringLiteral("TOKEN_KEY"));
    EXPECT_FALSE(store->read(QStringLiteral("TOKEN_KEY")).has_value());
    EXPECT_EQ(backend->reads.size(), 2);
}

// To the caller a failed read looks the same as an absent key, but it must not be remembered as
// absence. Otherwise this same store object would go on reporting no token after the keyring came
// back.
TEST_F(SecureStoreTest, FailedReadIsNotCachedAndRetried)
{
    backend->available = false;
    EXPECT_FALSE(store->read(QStringLiteral("TOKEN_KEY")).has_value());
    backend->available = true;
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("t"));
    EXPECT_EQ(store->read(QStringLiteral("TOKEN_KEY")), QStringLiteral("t"));
}

// The false result tells the caller that nothing was persisted. The value still has to be served
// from memory, since the backend remains unavailable during the following read.
TEST_F(SecureStoreTest, FailedWriteStaysInForceForThisProcess)
{
    backend->available = false;
    EXPECT_FALSE(store->write(QStringLiteral("TOKEN_KEY"), QStringLiteral("t")));
    EXPECT_EQ(store->read(QStringLiteral("TOKEN_KEY")), QStringLiteral("t"));
}

// Migration scenarios ------------------------------------------------------

TEST_F(SecureStoreTest, LegacyOnlyIsMovedOverOnFirstRead)
{
    prefs->values.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("legacy"));
    EXPECT_EQ(store->readMigrating(QStringLiteral("TOKEN_KEY")), QStringLiteral("legacy"));
    EXPECT_EQ(backend->items.value(QStringLiteral("TOKEN_KEY")), QStringLiteral("legacy"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("TOKEN_KEY")));
    // The preferences copy is gone and the new store remembers nothing, so this second read can
    // only be answered from the keyring.
    restart();
    EXPECT_EQ(store->readMigrating(QStringLiteral("TOKEN_KEY")), QStringLiteral("legacy"));
}

TEST_F(SecureStoreTest, BothPresentSecureWinsAndLegacyIsRemoved)
{
    // With different values in both places the keyring's copy is taken and left unchanged. The
    // legacy one is dropped rather than copied over it.
    backend->items.insert(QStringLiteral("twoFactorCookie"), QStringLiteral("secure"));
    prefs->values.insert(QStringLiteral("twoFactorCookie"), QStringLiteral("legacy"));
    EXPECT_EQ(store->readMigrating(QStringLiteral("twoFactorCookie")), QStringLiteral("secure"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("twoFactorCookie")));
    EXPECT_EQ(backend->items.value(QStringLiteral("twoFactorCookie")), QStringLiteral("secure"));
}

TEST_F(SecureStoreTest, NeitherPresentIsAbsent)
{
    EXPECT_FALSE(store->readMigrating(QStringLiteral("sip_config")).has_value());
    // Migrating an absent key must not leave an empty entry behind in the keyring.
    EXPECT_TRUE(backend->writes.isEmpty());
}

// The legacy copy may be deleted only once the keyring has accepted the value. Deleting it earlier
// would lose the only persisted token while the keyring is down.
TEST_F(SecureStoreTest, StoreUnavailableKeepsTheLegacyCopyUntilAWriteSucceeds)
{
    backend->available = false;
    prefs->values.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("legacy"));
    EXPECT_EQ(store->readMigrating(QStringLiteral("TOKEN_KEY")), QStringLiteral("legacy"));
    EXPECT_EQ(prefs->values.value(QStringLiteral("TOKEN_KEY")), QStringLiteral("legacy"));

    backend->available = true;
    restart();
    // No readiness flag is set at this point, yet init() has to carry the legacy value over
    // without a readMigrating() call for the key.
    store->init();
    EXPECT_EQ(backend->items.value(QStringLiteral("TOKEN_KEY")), QStringLiteral("legacy"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("TOKEN_KEY")));
}

// Start-up -------------------------------------------------------------------

TEST_F(SecureStoreTest, FreshInstallationWipesWhatAnEarlierOneLeft)
{
    // The preferences are empty while the keyring holds entries, which init() takes as leftovers
    // of an earlier installation and deletes.
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("old"));
    backend->items.insert(QStringLiteral("BiometricInfoStorageKey"), QStringLiteral("old"));
    store->init();
    EXPECT_TRUE(backend->items.isEmpty());
    // Setting this flag is what keeps later starts from wiping again; ReadyStoreOnlyMigrates
    // covers that side.
    EXPECT_TRUE(prefs->values.value(QStringLiteral("secure_store_ready")).toBool());
    EXPECT_FALSE(store->read(QStringLiteral("TOKEN_KEY")).has_value());
}

TEST_F(SecureStoreTest, NewInstallationFlagPresentKeepsAndMigrates)
{
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("kept"));
    // A stored new_installation entry, here with the value false, marks an installation already in
    // use even though secure_store_ready is missing. The keyring's token is therefore kept, and
    // sip_config is still migrated.
    prefs->values.insert(QStringLiteral("new_installation"), false);
    prefs->values.insert(QStringLiteral("sip_config"), QStringLiteral("{}"));
    store->init();
    EXPECT_EQ(backend->items.value(QStringLiteral("TOKEN_KEY")), QStringLiteral("kept"));
    EXPECT_EQ(backend->items.value(QStringLiteral("sip_config")), QStringLiteral("{}"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("sip_config")));
}

TEST_F(SecureStoreTest, ReadyStoreOnlyMigrates)
{
    prefs->values.insert(QStringLiteral("secure_store_ready"), true);
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("kept"));
    store->init();
    // An empty list of removes shows that nothing was wiped, which is stronger than finding the
    // token present afterwards.
    EXPECT_TRUE(backend->removes.isEmpty());
    EXPECT_EQ(store->read(QStringLiteral("TOKEN_KEY")), QStringLiteral("kept"));
}

// The ready flag must wait until the keyring can be reached, so that the first-start work is done
// on a later start instead of being skipped.
TEST_F(SecureStoreTest, InitWithoutSecretServiceLeavesStoreNotReady)
{
    backend->available = false;
    store->init();
    EXPECT_FALSE(prefs->contains(QStringLiteral("secure_store_ready")));
    backend->available = true;
    restart();
    store->init();
    EXPECT_TRUE(prefs->values.value(QStringLiteral("secure_store_ready")).toBool());
    EXPECT_TRUE(store->pendingDeletions().isEmpty());
}

// Sign-out and pending deletions ----------------------------------------------

TEST_F(SecureStoreTest, ClearAllRemovesTheFourSignInKeysTokenFirst)
{
    // Fills both places for the migrated keys, so the checks below can tell the sign-out keys from
    // those that must survive.
    for (const QString& key : SecureStore::migratedKeys()) {
        backend->items.insert(key, QStringLiteral("v"));
        prefs->values.insert(key, QStringLiteral("legacy"));
    }
    store->clearAll();
    // The order is part of the contract: with the token deleted first, a sign-out cut short after
    // one step has already removed it.
    EXPECT_EQ(backend->removes, (QStringList{QStringLiteral("TOKEN_KEY"), QStringLiteral("sip_config"),
                                             QStringLiteral("sip_cached_password"), QStringLiteral("twoFactorCookie")}));
    EXPECT_EQ(backend->items.keys(),
              (QStringList{QStringLiteral("BiometricInfoStorageKey"), QStringLiteral("real_time_configurations")}));
    // The preferences copies must go as well, because readMigrating() would otherwise bring a
    // signed-out value back into the keyring.
    for (const QString& key : SecureStore::signOutKeys()) EXPECT_FALSE(prefs->contains(key)) << key.toStdString();
    EXPECT_TRUE(prefs->contains(QStringLiteral("BiometricInfoStorageKey")));
}

TEST_F(SecureStoreTest, FailedDeleteNeverReadsBackAfterRestart)
{
    // Marks the store as ready so that init() does not take the fresh-installation path. What is
    // tested is then the handling of the pending deletion, not the general wipe.
    prefs->values.insert(QStringLiteral("secure_store_ready"), true);
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("secret"));
    backend->failDeletes.insert(QStringLiteral("TOKEN_KEY"));
    EXPECT_FALSE(store->remove(QStringLiteral("TOKEN_KEY")));
    EXPECT_FALSE(store->read(QStringLiteral("TOKEN_KEY")).has_value());
    // The refused key is recorded as pending, and that record has to outlive this store object for
    // the next start to honour it.
    EXPECT_EQ(store->pendingDeletions(), QStringList{QStringLiteral("TOKEN_KEY")});

    // Next start: the keyring still refuses, yet the token reads absent.
    restart();
    store->init();
    EXPECT_FALSE(store->read(QStringLiteral("TOKEN_KEY")).has_value());
    // The keyring is not even asked for the token: the pending mark alone decides that it is
    // absent.
    EXPECT_FALSE(backend->reads.contains(QStringLiteral("TOKEN_KEY")));

    // The start after that: the deletion goes through and the mark is gone.
    backend->failDeletes.clear();
    restart();
    store->init();
    EXPECT_FALSE(backend->items.contains(QStringLiteral("TOKEN_KEY")));
    EXPECT_TRUE(store->pendingDeletions().isEmpty());
}

// A new value supersedes the deletion that failed. If the mark stayed, the next store would report
// the freshly written token as absent.
TEST_F(SecureStoreTest, WriteAfterFailedDeleteClearsThePendingMark)
{
    backend->failDeletes.insert(QStringLiteral("TOKEN_KEY"));
    store->remove(QStringLiteral("TOKEN_KEY"));
    store->write(QStringLiteral("TOKEN_KEY"), QStringLiteral("new"));
    EXPECT_TRUE(store->pendingDeletions().isEmpty());
    restart();
    EXPECT_EQ(store->read(QStringLiteral("TOKEN_KEY")), QStringLiteral("new"));
}

// TokenDao ---------------------------------------------------------------------

class TokenDaoTest : public SecureStoreTest {
protected:
    // Built on the raw pointer of the current store, which the base fixture has created by then.
    // After restart() that store is destroyed, so a test must build a new DAO before going on.
    TokenDaoImpl dao{store.get(), prefs};
};

TEST_F(TokenDaoTest, TokenRoundTripWithAndWithoutRefreshToken)
{
    EXPECT_FALSE(dao.getSavedToken().has_value());
    dao.saveNewToken(Token{QStringLiteral("access"), std::nullopt});
    const auto token = dao.getSavedToken();
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->token, QStringLiteral("access"));
    // Saved without a refresh token, the token comes back with an empty string rather than no
    // value, so has_value() does not tell the two cases apart.
    EXPECT_EQ(token->refreshToken, QString());

    dao.saveNewToken(Token{QStringLiteral("a2"), QStringLiteral("r2")});
    EXPECT_EQ(dao.getSavedToken()->refreshToken, QStringLiteral("r2"));
    dao.removeSavedToken();
    EXPECT_FALSE(dao.getSavedToken().has_value());
}

TEST_F(TokenDaoTest, LegacyTokenIsMovedOnFirstRead)
{
    // The stored form is a JSON object with the members token and refresh_token.
    prefs->values.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral(R"({"token":"t","refresh_token":"r"})"));
    EXPECT_EQ(dao.getSavedToken()->token, QStringLiteral("t"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("TOKEN_KEY")));
    EXPECT_TRUE(backend->items.contains(QStringLiteral("TOKEN_KEY")));
}

TEST_F(TokenDaoTest, MalformedStoredTokenIsATypeError)
{
    backend->items.insert(QStringLiteral("TOKEN_KEY"), QStringLiteral("not json"));
    EXPECT_THROW(dao.getSavedToken(), TypeError);
    // Goes through the store because the first bad value is already remembered, so a change made
    // directly in backend->items would not be seen. This text is valid JSON but lacks the token
    // member.
    store->write(QStringLiteral("TOKEN_KEY"), QStringLiteral(R"({"refresh_token":"r"})"));
    EXPECT_THROW(dao.getSavedToken(), TypeError);
}

TEST_F(TokenDaoTest, FlagsAndDefaults)
{
    // Nothing has been saved yet, so these are the defaults: both flags off, a message length of
    // 320 and no device token.
    EXPECT_FALSE(dao.getTwoFactorEnabled());
    EXPECT_FALSE(dao.getAuthCompleted());
    EXPECT_EQ(dao.getMsgLength(), 320);
    EXPECT_FALSE(dao.getSavedFCMDeviceToken().has_value());
    dao.saveTwoFactorEnabled(true);
    dao.saveAuthCompleted(true);
    dao.saveMsgLength(160);
    EXPECT_TRUE(dao.getTwoFactorEnabled());
    EXPECT_TRUE(dao.getAuthCompleted());
    EXPECT_EQ(dao.getMsgLength(), 160);

    // Seeded in the preferences, not the keyring: the device token is kept outside the secure
    // store.
    prefs->values.insert(QStringLiteral("DEVICE_TOKEN"), QStringLiteral("fcm"));
    EXPECT_EQ(dao.getSavedFCMDeviceToken(), QStringLiteral("fcm"));
    dao.removeFCMDeviceToken();
    EXPECT_FALSE(dao.getSavedFCMDeviceToken().has_value());
}

TEST_F(TokenDaoTest, TwoFactorCookieLivesInTheSecureStore)
{
    EXPECT_TRUE(dao.saveCookeInfoForTwoFactorAuth(QStringLiteral("PHPSESSID=abc")));
    EXPECT_EQ(backend->items.value(QStringLiteral("twoFactorCookie")), QStringLiteral("PHPSESSID=abc"));
    restart();
    // A second DAO over the restarted store shows that the cookie was persisted and not just
    // remembered.
    TokenDaoImpl again(store.get(), prefs);
    EXPECT_EQ(again.getCookeInfoForTwoFactorAuth(), QStringLiteral("PHPSESSID=abc"));
}

}  // namespace
