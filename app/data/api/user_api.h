#pragma once

#include "domain/exceptions/app_error.h"
#include "domain/models/login_model.h"
#include "domain/models/user.h"

#include <QString>

#include <functional>

// The REST client of the signed-in user. Every operation answers once,
// either with its value or with the error: a ServerException for an
// unexpected status, a TypeError for a malformed answer, a SocketException
// when the service cannot be reached.
class UserAPI {
public:
    template <class T>
    using Answer = std::function<void(T)>;
    using OnFailure = std::function<void(const AppError&)>;

    virtual ~UserAPI() = default;

    virtual void authentication(const QString& username, const QString& password, const QString& deviceId,
                                const QString& userAgent, Answer<LoginModel> answer, OnFailure failed) = 0;
    // `signInToken`: the access token of the sign-in that waits for this
    // code, sent as the bearer credential (it is not stored until the code
    // passes); empty sends the stored token's.
    virtual void twoFactorCheckCode(const QString& code, const QString& cookie, const QString& signInToken,
                                    const QString& deviceId, const QString& userAgent, Answer<LoginModel> answer,
                                    OnFailure failed) = 0;
    virtual void addTwoFactorTrustedDevice(const QString& deviceId, const QString& userAgent, Answer<bool> answer,
                                           OnFailure failed) = 0;
    virtual void basicRefreshToken(const QString& deviceId, const QString& userAgent, Answer<bool> answer,
                                   OnFailure failed) = 0;
    virtual void getUser(Answer<User> answer, OnFailure failed) = 0;
    virtual void changeDomain(const QString& domainUuid, Answer<LoginModel> answer, OnFailure failed) = 0;
    virtual void biometricRegister(const QString& biometricId, Answer<bool> answer, OnFailure failed) = 0;
    virtual void passwordCheck(const QString& password, Answer<bool> answer, OnFailure failed) = 0;
    virtual void resetPasswordRequest(const QString& email, Answer<bool> answer, OnFailure failed) = 0;
    virtual void unRegisterFCMToken(const QString& token, Answer<bool> answer, OnFailure failed) = 0;
};
