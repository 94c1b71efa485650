#pragma once

#include "domain/models/token.h"

#include <QString>

#include <optional>

// The sign-in tokens (secure store) and the small sign-in flags
// (preference store).
class TokenDao {
public:
    virtual ~TokenDao() = default;

    // Absent when none is stored; throws TypeError when the stored text is
    // not the token's JSON form.
    virtual std::optional<Token> getSavedToken() = 0;
    virtual void saveNewToken(const Token& token) = 0;
    virtual void removeSavedToken() = 0;

    virtual bool saveCookeInfoForTwoFactorAuth(const QString& cookie) = 0;
    virtual std::optional<QString> getCookeInfoForTwoFactorAuth() = 0;

    virtual void saveTwoFactorEnabled(bool enabled) = 0;
    virtual bool getTwoFactorEnabled() = 0;
    virtual void saveAuthCompleted(bool completed) = 0;
    virtual bool getAuthCompleted() = 0;

    virtual std::optional<QString> getSavedFCMDeviceToken() = 0;
    virtual void removeFCMDeviceToken() = 0;

    virtual void saveMsgLength(int length) = 0;
    // 320 until a sign-in stores the limit.
    virtual int getMsgLength() = 0;
};
