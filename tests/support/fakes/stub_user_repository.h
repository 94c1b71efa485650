#pragma once

#include "domain/repository/user_repository.h"

#include <QStringList>

#include <utility>

// A user repository whose answers a test sets: each operation answers at
// once with the matching member and records its call in `calls`. Derive and
// override where a test needs more.
class StubUserRepository : public UserRepository {
public:
    QStringList calls;

    Result<LoginModel> loginAnswer = Result<LoginModel>::error(QStringLiteral("not stubbed"));
    Result<LoginModel> twoFactorAnswer = Result<LoginModel>::error(QStringLiteral("not stubbed"));
    Result<bool> trustedDeviceAnswer = Result<bool>::success(true);
    Result<std::optional<Token>> refreshTokenInfoAnswer = Result<std::optional<Token>>::success(std::nullopt);
    bool refreshSecurityTokenAnswer = false;
    Result<std::optional<LoginModel>> storedToken = Result<std::optional<LoginModel>>::success(std::nullopt);
    Result<User> user = Result<User>::error(QStringLiteral("No User"));
    Result<std::optional<QString>> domain = Result<std::optional<QString>>::success(std::nullopt);
    std::optional<SipConfigModel> sipConfig;
    bool trusted = false;
    Result<bool> changeDomainAnswer = Result<bool>::success(true);
    Result<bool> logOutAnswer = Result<bool>::success(true);
    Result<bool> resetPasswordAnswer = Result<bool>::success(true);
    Result<bool> biometricAnswer = Result<bool>::success(true);
    bool passwordAccepted = false;
    // Counted apart from `calls`: the splash asks for it at every start.
    int finishSignOutCalls = 0;

    void login(const QString& username, const QString&, Done<LoginModel> done) override
    {
        calls << QStringLiteral("login:") + username;
        done(loginAnswer);
    }
    void twoFactorCheckCode(const QString& code, bool trustDevice, Done<LoginModel> done) override
    {
        calls << QStringLiteral("twoFactorCheckCode:%1:%2").arg(code, trustDevice ? "trust" : "no-trust");
        done(twoFactorAnswer);
    }
    void addTwoFactorTrustedDevice(Done<bool> done) override
    {
        calls << QStringLiteral("addTwoFactorTrustedDevice");
        trusted = trustedDeviceAnswer.isSuccess();
        done(trustedDeviceAnswer);
    }
    bool unTrustDevice() override
    {
        calls << QStringLiteral("unTrustDevice");
        trusted = false;
        return true;
    }
    std::optional<QVariantMap> getTwoFactorLoginInfo() override
    {
        const bool on = user.isSuccess() && user.value().isGoogleAuthenticatorEnabled;
        return QVariantMap{{QStringLiteral("twoFactorEnable"), on}};
    }
    bool getTrustDeviceInfo() override { return trusted; }
    void refreshTokenInfo(Done<std::optional<Token>> done) override
    {
        calls << QStringLiteral("refreshTokenInfo");
        done(refreshTokenInfoAnswer);
    }
    void refreshSecurityToken(Answer answer) override
    {
        calls << QStringLiteral("refreshSecurityToken");
        answer(refreshSecurityTokenAnswer);
    }
    Result<std::optional<LoginModel>> currentStoredToken() override { return storedToken; }
    Result<User> currentUser() override { return user; }
    Result<std::optional<QString>> getCurrentDomain() override { return domain; }
    std::optional<SipConfigModel> getSIPConfig() override { return sipConfig; }
    void changeDomain(const Domain& d, Done<bool> done) override
    {
        calls << QStringLiteral("changeDomain:") + d.domainUuid;
        done(changeDomainAnswer);
    }
    bool finishSignOut() override
    {
        ++finishSignOutCalls;
        return true;
    }
    void logOut(Done<bool> done, bool normalBehavior = true) override
    {
        calls << (normalBehavior ? QStringLiteral("logOut") : QStringLiteral("logOut:forced"));
        done(logOutAnswer);
    }
    void resetPasswordRequest(const QString& email, Done<bool> done) override
    {
        calls << QStringLiteral("resetPasswordRequest:") + email;
        done(resetPasswordAnswer);
    }
    void registerBiometricAuth(const QString& biometricId, Done<bool> done) override
    {
        calls << QStringLiteral("registerBiometricAuth:") + biometricId;
        done(biometricAnswer);
    }
    void passwordCheck(const QString&, Answer answer) override
    {
        calls << QStringLiteral("passwordCheck");
        answer(passwordAccepted);
    }
    void enableFCMNotification(Answer answer) override { answer(false); }
    void disableFCMNotification(Answer answer) override
    {
        calls << QStringLiteral("disableFCMNotification");
        answer(true);
    }
};
