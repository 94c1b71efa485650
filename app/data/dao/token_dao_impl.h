/*
 * Declares the token store's keys and its two backing stores, either of which can be injected or
 * left null to use the shared one.
 */
#pragma once

#include "data/dao/token_dao.h"

#include <functional>
#include <memory>

class Preferences;
class SecureStore;

class TokenDaoImpl : public TokenDao {
public:
    // The key for the secure store; the four after it are preference keys. Changing any of these
    // texts makes values already stored under it unreachable.
    const QString tokenKey = QStringLiteral("TOKEN_KEY");
    const QString deviceTokenKey = QStringLiteral("DEVICE_TOKEN");
    const QString twoFaEnabledKey = QStringLiteral("twoFaEnabled");
    const QString authCompletedKey = QStringLiteral("authCompleted");
    const QString messageLengthKey = QStringLiteral("messageLengthKey");

    // Returned by getMsgLength() when no usable number is stored; it is not written to the store.
    static constexpr int kDefaultMsgLength = 320;

    // The process's secure store and the platform's preferences, looked up at each use.
    TokenDaoImpl() = default;
    // Each argument may be null on its own, and then only that store falls back.
    TokenDaoImpl(SecureStore* store, std::shared_ptr<Preferences> preferences);

    std::optional<Token> getSavedToken() override;
    void saveNewToken(const Token& token) override;
    void removeSavedToken() override;
    bool saveCookeInfoForTwoFactorAuth(const QString& cookie) override;
    std::optional<QString> getCookeInfoForTwoFactorAuth() override;
    void saveTwoFactorEnabled(bool enabled) override;
    bool getTwoFactorEnabled() override;
    void saveAuthCompleted(bool completed) override;
    bool getAuthCompleted() override;
    std::optional<QString> getSavedFCMDeviceToken() override;
    void removeFCMDeviceToken() override;
    void saveMsgLength(int length) override;
    int getMsgLength() override;

private:
    SecureStore& store() const;
    // Throws when the platform provides no preference store.
    Preferences& prefs() const;

    // Not owned: an injected store must outlive this object.
    SecureStore* store_ = nullptr;
    std::shared_ptr<Preferences> preferences_;
};
