/*
 * Holds the in-memory settings, logger and user repository that the sign-in tests give to the code
 * under test. Each fake keeps a record that a test compares afterwards, and has public flags that
 * a test sets beforehand to choose answers or failures. In the user repository a request either
 * goes on to the stub base class, which answers from prepared values, or is recorded and its
 * callback kept for the test to call.
 */
#pragma once

#include "access/access_manager.h"
#include "domain/repository/configs_repository.h"
#include "support/fakes/fake_access_manager.h"
#include "support/fakes/stub_user_repository.h"
#include "utils/logger.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// The call settings a sign-in writes, kept in memory; each call is recorded.
class FakeConfigsRepository : public ConfigsRepository {
public:
    // Entries stand in call order, with the argument after a colon where one is recorded. Plain
    // getters leave no entry.
    QStringList calls;
    // Cleared when the first run is finished, so a second sign-in on the same fake writes nothing
    // unless the test sets it again.
    bool newInstallation = true;
    // With one of these flags set the call is recorded first and then throws, so a test can see
    // that it was attempted.
    bool throwOnInitialInstallation = false;
    bool throwOnRemoveDB = false;
    bool throwOnFinish = false;
    // Empty until written, which lets a test tell "not written" from "written as false". Until
    // then the getters report SIP calling off and DISA calling on.
    std::optional<bool> sipCall;
    std::optional<bool> disaCall;

    bool getDISACallConfig() override { return disaCall.value_or(true); }
    bool setDISACallConfig(bool on) override
    {
        calls << QStringLiteral("setDISACallConfig:%1").arg(on);
        disaCall = on;
        return true;
    }
    bool getSIPCallConfig() override { return sipCall.value_or(false); }
    bool setSIPCallConfig(bool on) override
    {
        calls << QStringLiteral("setSIPCallConfig:%1").arg(on);
        sipCall = on;
        return true;
    }
    // Worked out from the two settings at each call, so it follows a write at once.
    int getCallMode() override { return callModeOf(getSIPCallConfig(), getDISACallConfig()); }
    void loadCallMode() override {}
    void setCallModeListener(CallModeListener) override {}
    CallModeListener callModeListener() const override { return {}; }
    bool getNoDisturb() override { return false; }
    bool setNoDisturb(bool on) override { return on; }
    bool getRealDND() override { return false; }
    bool setRealDND(bool) override { return true; }
    bool getNotificationSMS() override { return true; }
    bool setNotificationSMS(bool) override { return true; }
    bool getPlayConfirmationConfig() override { return false; }
    bool setPlayConfirmation(bool) override { return true; }
    Result<bool> setCallCellularSetup() override { return Result<bool>::success(true); }
    bool initialInstallation() override
    {
        calls << QStringLiteral("initialInstallation");
        if (throwOnInitialInstallation) throw std::runtime_error("preferences unreadable");
        return newInstallation;
    }
    void setFinishInitialConfiguration() override
    {
        calls << QStringLiteral("setFinishInitialConfiguration");
        if (throwOnFinish) throw std::runtime_error("preferences not writable");
        // Not reached when the call throws, so the installation still counts as new afterwards.
        newInstallation = false;
    }
    void saveContactAction(const QString&) override {}
    void verifyAppUpdate(const QString&, std::function<void(Result<bool>)> done) override
    {
        // Answers before returning, with a successful result that holds false.
        done(Result<bool>::success(false));
    }
    bool removeDB() override
    {
        calls << QStringLiteral("removeDB");
        if (throwOnRemoveDB) throw std::runtime_error("database busy");
        return true;
    }
};

// Keeps what is logged.
class RecordingLogger : public Logger {
public:
    void log(const QString& message) override { lines << message; }
    void error(const QString& report) override { errors << report; }
    QStringList lines;
    QStringList errors;
};

// A user repository that answers when the test says so (or, with `throws`,
// fails the call itself).
class DeferredUserRepository : public StubUserRepository {
public:
    // Each of these keeps the latest callback of its request. A new request replaces it and
    // calling it does not clear it, so a value means that a request was made, not that one is
    // still open.
    std::optional<Done<LoginModel>> pendingLogin;
    std::optional<Done<LoginModel>> pendingCode;
    std::optional<Done<bool>> pendingReset;
    std::optional<Answer> pendingRefresh;
    std::optional<Done<std::optional<Token>>> pendingInfo;
    // The requests a user submits wait for the test by default. Token refresh and token
    // information go to the stub, so a session can resume without the test stepping in.
    bool deferLogin = true;
    bool deferCode = true;
    bool deferReset = true;
    bool deferRefresh = false;
    bool deferInfo = false;
    // Covers login, code check, reset and token information. Refreshing the security token ignores
    // it, and reading the stored token has its own flag.
    bool throws = false;
    bool throwOnStoredToken = false;

    void login(const QString& username, const QString& password, Done<LoginModel> done) override
    {
        // Comes before the recording, so a call that throws leaves no entry and no callback.
        if (throws) throw std::runtime_error("repository exploded");
        if (!deferLogin) return StubUserRepository::login(username, password, std::move(done));
        // Keeps the form of the stub's own entries, so that tests can compare the list whichever
        // way the request was answered. The password is left out.
        calls << QStringLiteral("login:") + username;
        pendingLogin = std::move(done);
    }
    void twoFactorCheckCode(const QString& code, bool trustDevice, Done<LoginModel> done) override
    {
        if (throws) throw std::runtime_error("repository exploded");
        if (!deferCode) return StubUserRepository::twoFactorCheckCode(code, trustDevice, std::move(done));
        // The trust choice is written as a word, giving for example
        // "twoFactorCheckCode:123456:trust".
        calls << QStringLiteral("twoFactorCheckCode:%1:%2").arg(code, trustDevice ? "trust" : "no-trust");
        pendingCode = std::move(done);
    }
    void resetPasswordRequest(const QString& email, Done<bool> done) override
    {
        if (throws) throw std::runtime_error("repository exploded");
        if (!deferReset) return StubUserRepository::resetPasswordRequest(email, std::move(done));
        calls << QStringLiteral("resetPasswordRequest:") + email;
        pendingReset = std::move(done);
    }
    void refreshSecurityToken(Answer answer) override
    {
        if (!deferRefresh) return StubUserRepository::refreshSecurityToken(std::move(answer));
        calls << QStringLiteral("refreshSecurityToken");
        pendingRefresh = std::move(answer);
    }
    void refreshTokenInfo(Done<std::optional<Token>> done) override
    {
        if (throws) throw std::runtime_error("repository exploded");
        if (!deferInfo) return StubUserRepository::refreshTokenInfo(std::move(done));
        calls << QStringLiteral("refreshTokenInfo");
        pendingInfo = std::move(done);
    }
    Result<std::optional<LoginModel>> currentStoredToken() override
    {
        if (throwOnStoredToken) throw std::runtime_error("store exploded");
        return StubUserRepository::currentStoredToken();
    }
};

// The two flags choose the path: (true, false) makes the sign-in wait for a code, while (false,
// false), (false, true) and (true, true) let it complete. The tokens are fixed texts.
inline LoginModel loginModel(bool twoFaEnabled, bool authCompleted)
{
    LoginModel m;
    m.token = Token{QStringLiteral("access"), QStringLiteral("refresh")};
    m.twoFaEnabled = twoFaEnabled;
    m.authCompleted = authCompleted;
    return m;
}
