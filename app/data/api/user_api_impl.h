#pragma once

#include "data/api/user_api.h"
#include "data/network/api_route.h"
#include "data/network/http_response.h"

#include <memory>

class BaseApi;
class NetworkHandler;
class TokenDao;

class UserAPIImpl : public UserAPI {
public:
    UserAPIImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi,
                std::shared_ptr<TokenDao> tokenDao, QString authBaseUrl);

    void authentication(const QString& username, const QString& password, const QString& deviceId,
                        const QString& userAgent, Answer<LoginModel> answer, OnFailure failed) override;
    void twoFactorCheckCode(const QString& code, const QString& cookie, const QString& signInToken,
                            const QString& deviceId, const QString& userAgent, Answer<LoginModel> answer,
                            OnFailure failed) override;
    void addTwoFactorTrustedDevice(const QString& deviceId, const QString& userAgent, Answer<bool> answer,
                                   OnFailure failed) override;
    void basicRefreshToken(const QString& deviceId, const QString& userAgent, Answer<bool> answer,
                           OnFailure failed) override;
    void getUser(Answer<User> answer, OnFailure failed) override;
    void changeDomain(const QString& domainUuid, Answer<LoginModel> answer, OnFailure failed) override;
    void biometricRegister(const QString& biometricId, Answer<bool> answer, OnFailure failed) override;
    void passwordCheck(const QString& password, Answer<bool> answer, OnFailure failed) override;
    void resetPasswordRequest(const QString& email, Answer<bool> answer, OnFailure failed) override;
    void unRegisterFCMToken(const QString& token, Answer<bool> answer, OnFailure failed) override;

private:
    enum class Errors { Validation, FromJson };
    using Handle = std::function<void(const HttpResponse&)>;

    // Runs `handle` for the success status; any other status fails with the
    // ServerException of `errors` (the route's pattern as its path).
    Handle expect(int successStatus, Errors errors, const ApiRoute& route, Handle handle, OnFailure failed) const;

    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<BaseApi> baseApi_;
    std::shared_ptr<TokenDao> tokenDao_;
    QString authBaseUrl_;
};
