#pragma once

#include "data/dao/token_dao.h"

#include <QString>

#include <optional>

// Token store in memory, with the same contract as the secure one.
class MemoryTokenDao : public TokenDao {
public:
    std::optional<Token> getSavedToken() override { return token; }
    void saveNewToken(const Token& t) override
    {
        token = Token{t.token, t.refreshToken.value_or(QString())};
        ++saves;
    }
    void removeSavedToken() override { token.reset(); }
    bool saveCookeInfoForTwoFactorAuth(const QString& c) override
    {
        cookie = c;
        return true;
    }
    std::optional<QString> getCookeInfoForTwoFactorAuth() override { return cookie; }
    void saveTwoFactorEnabled(bool) override {}
    bool getTwoFactorEnabled() override { return false; }
    void saveAuthCompleted(bool) override {}
    bool getAuthCompleted() override { return false; }
    std::optional<QString> getSavedFCMDeviceToken() override { return std::nullopt; }
    void removeFCMDeviceToken() override {}
    void saveMsgLength(int length) override { msgLength = length; }
    int getMsgLength() override { return msgLength; }

    std::optional<Token> token;
    std::optional<QString> cookie;
    int msgLength = 320;
    int saves = 0;
};
