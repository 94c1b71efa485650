#include "data/api/user_api_impl.h"

#include "data/api/api_reply.h"
#include "data/api/base_api.h"
#include "data/converters/json_fields.h"
#include "data/converters/user_converter.h"
#include "data/dao/token_dao.h"
#include "data/network/network_handler.h"
#include "domain/exceptions/server_exception.h"
#include "domain/exceptions/type_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue decodeAny(const QString& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw TypeError(QStringLiteral("the answer is not JSON"));
    if (doc.isArray()) return doc.array();
    return doc.object();
}

QJsonObject decodeObject(const QString& body)
{
    return JsonFields::parseObject(body, QStringLiteral("the answer"));
}

} // namespace

UserAPIImpl::UserAPIImpl(std::shared_ptr<NetworkHandler> networkHandler, std::shared_ptr<BaseApi> baseApi,
                         std::shared_ptr<TokenDao> tokenDao, QString authBaseUrl)
    : network_(std::move(networkHandler)),
      baseApi_(std::move(baseApi)),
      tokenDao_(std::move(tokenDao)),
      authBaseUrl_(std::move(authBaseUrl))
{
}

UserAPIImpl::Handle UserAPIImpl::expect(int successStatus, Errors errors, const ApiRoute& route, Handle handle,
                                        OnFailure failed) const
{
    const QString path = route.pattern();
    return [successStatus, errors, path, handle = std::move(handle), failed](const HttpResponse& response) {
        try {
            if (response.statusCode == successStatus) {
                handle(response);
                return;
            }
            if (errors == Errors::Validation)
                throw ServerException::validationError(response.statusCode, decodeObject(response.body));
            throw ServerException::fromJson(response.statusCode, decodeAny(response.body), path);
        } catch (...) {
            failed(AppError::current());
        }
    };
}

void UserAPIImpl::authentication(const QString& username, const QString& password, const QString& deviceId,
                                 const QString& userAgent, Answer<LoginModel> answer, OnFailure failed)
{
    const ApiRoute route("/api/login_check");
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.requireAuth = false;
    options.headers = BaseApi::deviceHeaders(deviceId, userAgent);
    const QString body = JsonFields::toText(
        QJsonObject{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    auto tokenDao = tokenDao_;
    network_->postWithEncode(route, body,
                             expect(200, Errors::Validation, route,
                                    [answer, tokenDao](const HttpResponse& response) {
                                        const QJsonObject json = decodeObject(response.body);
                                        LoginModel model = UserConverter::loginFrom(json);
                                        tokenDao->saveMsgLength(UserConverter::messageLength(json));
                                        model.headers = response.headers;
                                        answer(model);
                                    },
                                    failed),
                             failed, options);
}

void UserAPIImpl::twoFactorCheckCode(const QString& code, const QString& cookie, const QString& signInToken,
                                     const QString& deviceId, const QString& userAgent, Answer<LoginModel> answer,
                                     OnFailure failed)
{
    const ApiRoute route("/api/2fa_check");
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.headers = BaseApi::deviceHeaders(deviceId, userAgent);
    options.headers.insert(QStringLiteral("Cookie"), cookie);
    if (!signInToken.isEmpty()) {
        options.requireAuth = false;
        options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("bearer ") + signInToken);
    }
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("authCode"), code}});
    network_->postWithEncode(route, body,
                             expect(200, Errors::Validation, route,
                                    [answer](const HttpResponse& response) {
                                        answer(UserConverter::loginFrom(decodeObject(response.body)));
                                    },
                                    failed),
                             failed, options);
}

void UserAPIImpl::addTwoFactorTrustedDevice(const QString& deviceId, const QString& userAgent, Answer<bool> answer,
                                            OnFailure failed)
{
    const ApiRoute route("/api/security/add-2fa-trusted-device");
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.headers = BaseApi::deviceHeaders(deviceId, userAgent);
    network_->postWithEncode(route, QStringLiteral("{}"),
                             expect(200, Errors::Validation, route, [answer](const HttpResponse&) { answer(true); },
                                    failed),
                             failed, options);
}

void UserAPIImpl::basicRefreshToken(const QString& deviceId, const QString& userAgent, Answer<bool> answer,
                                    OnFailure failed)
{
    baseApi_->refreshToken1(deviceId, userAgent, std::move(answer), std::move(failed));
}

void UserAPIImpl::getUser(Answer<User> answer, OnFailure failed)
{
    const ApiRoute route("/api/users/me");
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    ApiReply::getWithRecovery(*baseApi_, network_, route,
                              expect(200, Errors::FromJson, route,
                                     [answer](const HttpResponse& response) {
                                         answer(UserConverter::fullUserFromJson(decodeObject(response.body)));
                                     },
                                     failed),
                              failed, options);
}

void UserAPIImpl::changeDomain(const QString& domainUuid, Answer<LoginModel> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/domains/change/{domainUuid}"), {domainUuid});
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    auto network = network_;
    auto tokenDao = tokenDao_;
    baseApi_->sendWithRecovery(
        [network, route, options](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->postWithEncode(route, QString(), std::move(onResponse), std::move(onFailure), options);
        },
        expect(200, Errors::FromJson, route,
               [answer, tokenDao](const HttpResponse& response) {
                   const QJsonObject json = decodeObject(response.body);
                   const LoginModel model = UserConverter::loginFrom(json);
                   tokenDao->saveMsgLength(UserConverter::messageLength(json));
                   answer(model);
               },
               failed),
        failed);
}

void UserAPIImpl::biometricRegister(const QString& biometricId, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route("/api/biometric/register");
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("biometricId"), biometricId}});
    network_->postWithEncode(
        route, body, expect(201, Errors::FromJson, route, [answer](const HttpResponse&) { answer(true); }, failed),
        failed, options);
}

void UserAPIImpl::passwordCheck(const QString& password, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route("/api/security/password-check");
    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const QString body = JsonFields::toText(QJsonObject{{QStringLiteral("password"), password}});
    network_->postWithEncode(
        route, body, expect(204, Errors::FromJson, route, [answer](const HttpResponse&) { answer(true); }, failed),
        failed, options);
}

void UserAPIImpl::resetPasswordRequest(const QString& email, Answer<bool> answer, OnFailure failed)
{
    // Asked for by someone who cannot sign in: it carries no credential of
    // whoever used this computer last.
    const ApiRoute route(QStringLiteral("/reset-password/request/{email}"), {email});
    RequestOptions options;
    options.requireAuth = false;
    options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    network_->postWithEncode(
        route, QString(), expect(200, Errors::FromJson, route, [answer](const HttpResponse&) { answer(true); }, failed),
        failed, options);
}

void UserAPIImpl::unRegisterFCMToken(const QString& token, Answer<bool> answer, OnFailure failed)
{
    const ApiRoute route(QStringLiteral("/api/devtoken/{token}"), {token});
    auto network = network_;
    baseApi_->sendWithRecovery(
        [network, route](BaseApi::OnResponse onResponse, BaseApi::OnFailure onFailure) {
            network->httpDelete(route, std::move(onResponse), std::move(onFailure));
        },
        expect(204, Errors::FromJson, route, [answer](const HttpResponse&) { answer(true); }, failed), failed);
}
