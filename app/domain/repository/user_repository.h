#pragma once

#include "domain/models/domain.h"
#include "domain/models/login_model.h"
#include "domain/models/sip_config_model.h"
#include "domain/models/token.h"
#include "domain/models/user.h"
#include "domain/result.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The signed-in user's repository: sign-in with the optional second factor,
// the start-up refresh of the stored sign-in, the stored user and domain,
// the domain change, sign-out and the small security operations.
//
// Operations that reach the service answer once through their callback, on
// the event loop; they never throw. Queries of the stored user answer at once.
class UserRepository {
public:
    template <class T>
    using Done = std::function<void(Result<T>)>;
    using Answer = std::function<void(bool)>;

    virtual ~UserRepository() = default;

    // --- Sign-in

    // Sends the credentials with the device identity. A completed sign-in
    // (no second factor, or this device trusted) is stored at once; one that
    // waits for the second factor is held in memory until
    // twoFactorCheckCode() passes. The caller asks for the code exactly when
    // twoFaEnabled is true and authCompleted is false. What an unfinished
    // sign-out left is removed first; while it cannot be, the answer is an
    // error saying so and nothing is sent.
    virtual void login(const QString& username, const QString& password, Done<LoginModel> done) = 0;
    // Completes the sign-in with the code; stores it, then trusts this
    // device (trustDevice) or marks it not trusted.
    virtual void twoFactorCheckCode(const QString& code, bool trustDevice, Done<LoginModel> done) = 0;
    // Registers this device as trusted for the second factor; the stored
    // flag is false on any failure.
    virtual void addTwoFactorTrustedDevice(Done<bool> done) = 0;
    // Stores "not trusted" (no request); false when that fails.
    virtual bool unTrustDevice() = 0;
    // {"twoFactorEnable": bool} of the stored user (false without one);
    // absent when it cannot be read.
    virtual std::optional<QVariantMap> getTwoFactorLoginInfo() = 0;
    // False when never written or unreadable.
    virtual bool getTrustDeviceInfo() = 0;

    // --- Start-up

    // Enters the current domain again for fresh tokens and roles. Offline:
    // the stored token unchanged; no current domain: success without token.
    virtual void refreshTokenInfo(Done<std::optional<Token>> done) = 0;
    // Renews the stored token; true offline (the token stays as it is).
    virtual void refreshSecurityToken(Answer answer) = 0;
    // The stored token with the stored second-factor flags, no user; success
    // without value when no token is stored.
    virtual Result<std::optional<LoginModel>> currentStoredToken() = 0;

    // --- Stored user

    // The stored user; the error "No User" when none is stored.
    virtual Result<User> currentUser() = 0;
    // The current domain uuid, which may be absent.
    virtual Result<std::optional<QString>> getCurrentDomain() = 0;
    // Absent when none is stored or it cannot be read.
    virtual std::optional<SipConfigModel> getSIPConfig() = 0;

    // --- Domain and sign-out

    // Moves the signed-in user to `domain`: new token, roles, SIP account and
    // real-time configuration; SIP registers again. The lists held in memory
    // are forgotten only once the service accepted the change: one it
    // refused leaves them, and what is stored, as they were (SIP and the
    // push token are left for the caller to take back).
    virtual void changeDomain(const Domain& domain, Done<bool> done) = 0;
    // Signs out and removes the user's credentials and cached records.
    // normalBehavior false (the service called the token invalid): the push
    // token is not removed on the server.
    // Once the token is removed the user is signed out: when another step
    // failed the answer is then an UnfinishedSignOut naming what was left on
    // this computer (removed before the next sign-in, and at the next start
    // when that could be noted). Any other error: the token could not be
    // removed and the user is still signed in.
    virtual void logOut(Done<bool> done, bool normalBehavior = true) = 0;
    // At start-up, before the stored sign-in is read: removes what an
    // unfinished sign-out left, unless someone signed in since. False when
    // some of it is still there (tried again before the next sign-in and at
    // the next start).
    virtual bool finishSignOut() = 0;

    // --- Security

    virtual void resetPasswordRequest(const QString& email, Done<bool> done) = 0;
    virtual void registerBiometricAuth(const QString& biometricId, Done<bool> done) = 0;
    // True only for an accepted password; any failure gives false.
    virtual void passwordCheck(const QString& password, Answer answer) = 0;
    // This build registers no push token: always false.
    virtual void enableFCMNotification(Answer answer) = 0;
    // Removes the push token on the server and locally; true.
    virtual void disableFCMNotification(Answer answer) = 0;
};
