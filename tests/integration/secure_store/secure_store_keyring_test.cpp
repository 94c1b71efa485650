/*
 * Checks the secure store against a real keyring, through what a second store can still find.
 * Within one test the stores share a service name and preferences but each gets a new backend, so
 * dropping one store and building another stands for a restart. The first test writes through one
 * store, reads and clears through the next, and looks at the remains through later ones. The
 * second starts from a value in the preferences and expects init() to move it.
 */
#include "data/dao/token_dao_impl.h"
#include "data/secure/keychain_secure_store_backend.h"
#include "data/secure/secure_store.h"
#include "support/fakes/fake_preferences.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Runs against the gnome-keyring of tests/peers/with-peers (a private
// D-Bus session); every test uses a service name of its own.
class SecureStoreKeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            << "DBUS_SESSION_BUS_ADDRESS is not set: run through tests/peers/with-peers";
        prefs->values.insert(QStringLiteral("secure_store_ready"), true);
    }
    std::unique_ptr<SecureStore> newStore()
    {
        return std::make_unique<SecureStore>(std::make_shared<KeychainSecureStoreBackend>(service), prefs);
    }

    // Stays the same for the whole test, so a later store finds what an earlier one wrote.
    QString service = QStringLiteral("QuorvixTests-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<FakePreferences> prefs = std::make_shared<FakePreferences>();
};

TEST_F(SecureStoreKeyringTest, WritesReadsBackAfterRestartAndClears)
{
    {
        auto store = newStore();
        store->init();
        TokenDaoImpl dao(store.get(), prefs);
        dao.saveNewToken(Token{QStringLiteral("access-1"), QStringLiteral("refresh-1")});
        ASSERT_TRUE(store->write(QStringLiteral("BiometricInfoStorageKey"), QStringLiteral("{\"id\":\"7\"}")));
        ASSERT_TRUE(store->write(QStringLiteral("sip_config"), QStringLiteral("{\"extension\":\"101\"}")));
    }
    {
        auto store = newStore();
        store->init();
        TokenDaoImpl dao(store.get(), prefs);
        const auto token = dao.getSavedToken();
        ASSERT_TRUE(token.has_value());
        EXPECT_EQ(token->token, QStringLiteral("access-1"));
        EXPECT_EQ(token->refreshToken, QStringLiteral("refresh-1"));
        store->clearAll();
        EXPECT_TRUE(store->pendingDeletions().isEmpty());
    }
    // Built after clearAll(), so these reads cannot be answered from the memory of the store that
    // did the clearing.
    auto store = newStore();
    EXPECT_FALSE(store->read(QStringLiteral("TOKEN_KEY")).has_value());
    EXPECT_FALSE(store->read(QStringLiteral("sip_config")).has_value());
    // clearAll() leaves this entry in place, unlike the token and sip_config, so it has to be
    // removed by its own key or it would stay in the keyring after the test.
    EXPECT_EQ(store->read(QStringLiteral("BiometricInfoStorageKey")), QStringLiteral("{\"id\":\"7\"}"));
    EXPECT_TRUE(store->remove(QStringLiteral("BiometricInfoStorageKey")));
    EXPECT_TRUE(newStore()->read(QStringLiteral("BiometricInfoStorageKey")) == std::nullopt);
}

TEST_F(SecureStoreKeyringTest, LegacyPreferenceMovesIntoTheKeyring)
{
    prefs->values.insert(QStringLiteral("twoFactorCookie"), QStringLiteral("PHPSESSID=x"));
    // This temporary store is gone at the end of the statement; with the preference gone too, the
    // read below has only the keyring to draw on.
    newStore()->init();
    EXPECT_FALSE(prefs->contains(QStringLiteral("twoFactorCookie")));
    auto store = newStore();
    EXPECT_EQ(store->read(QStringLiteral("twoFactorCookie")), QStringLiteral("PHPSESSID=x"));
    store->clearAll();
}

}  // namespace
