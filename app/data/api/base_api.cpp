/*
 * Sends requests and uploads and, when one is rejected with 401, tries to renew the access token
 * and repeat it once. Both send methods hand the rejection to resolve400CodeError, which decides
 * from the body whether renewal applies; renew then either accepts a token already replaced or
 * joins the refresh. One refresh serves all callers waiting in waiting_, and finishRefresh answers
 * them together. This state has no lock here, so calls and answers are expected on one thread, and
 * the callbacks need this object to outlive them.
 */
#include "data/api/base_api.h"

#include "data/converters/json_fields.h"
#include "data/converters/json_text_values.h"
#include "data/converters/user_converter.h"
#include "data/dao/token_dao.h"
#include "data/global_status/global_status.h"
#include "data/network/upload_status_exception.h"
#include "domain/exceptions/type_error.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

BaseApi::BaseApi(std::shared_ptr<TokenDao> tokenDao, std::shared_ptr<NetworkHandler> networkHandler,
                 std::shared_ptr<GlobalStatus> globalStatus, QString authBaseUrl, DeviceIdentityReader deviceIdentity)
    : tokenDao_(std::move(tokenDao)),
      network_(std::move(networkHandler)),
      globalStatus_(std::move(globalStatus)),
      authBaseUrl_(std::move(authBaseUrl)),
      deviceIdentity_(std::move(deviceIdentity))
{
}

QMap<QString, QString> BaseApi::deviceHeaders(const QString& deviceId, const QString& userAgent)
{
    return {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
            {QStringLiteral("Device-Id"), deviceId},
            {QStringLiteral("User-Agent"), userAgent}};
}

// Answers through one of two callbacks: done(true) asks for a repeat, done(false) hands the 401
// back to the caller, and `failed` reports that the recovery itself broke down.
void BaseApi::resolve400CodeError(const HttpResponse& rejected, Done done, OnFailure failed)
{
    // A reader that is unset or throws leaves this empty; that matters only further down, if the
    // body calls for a renewal.
    std::optional<DeviceIdentity> identity;
    try {
        if (deviceIdentity_) identity = deviceIdentity_();
    } catch (...) {
        identity.reset();
    }
    if (!identity) qDebug() << "ERROR DEVICE INFO";

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(rejected.body.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        failed(AppError::of(TypeError(QStringLiteral("the 401 answer is not a JSON object"))));
        return;
    }
    const QJsonObject body = doc.object();
    const QJsonValue cause = body.value(QStringLiteral("cause"));
    // textFormOf: a number without an exact decimal form is simply no match.
    if (!cause.isUndefined() && JsonTextValues::textFormOf(cause) == QLatin1String("1001")) {
        if (!identity) {
            failed(AppError::of(std::runtime_error("the device identity cannot be read")));
            return;
        }
        // Unlike the refused token below, a renewal that fails here does not ask for a sign-out;
        // the caller just gets its 401.
        renew(rejected, *identity, std::move(done), std::move(failed));
        return;
    }
    const QJsonValue message = body.value(QStringLiteral("message"));
    // Any other 401 is no matter of the token: it goes back to the caller and the session stays.
    if (message.isUndefined() || JsonTextValues::textFormOf(message) != QLatin1String("Invalid JWT Token")) {
        done(false);
        return;
    }
    // The token was refused: the session ends only when it cannot be
    // renewed either (the service may hold it under its refresh token).
    const QString sentToken = rejected.sentAccessToken;
    // If three requests sent with token A all end here, the first stores A and asks for the
    // sign-out and the other two find A already noted. A request without a known token cannot be
    // matched and asks each time.
    auto endSession = [this, sentToken] {
        // Several requests rejected for the same token ask for one sign-out.
        if (sentToken.isEmpty() || sentToken != lastLogoutToken_) {
            lastLogoutToken_ = sentToken;
            globalStatus_->invokeLogoutRequest();
        }
    };
    if (!identity) {
        endSession();
        done(false);
        return;
    }
    // Only a plain "not renewed" ends the session. An error during the refresh, such as a lost
    // connection, goes to `failed` and leaves the user signed in.
    renew(
        rejected, *identity,
        [done, endSession](bool renewed) {
            if (!renewed) endSession();
            done(renewed);
        },
        std::move(failed));
}

void BaseApi::renew(const HttpResponse& rejected, const DeviceIdentity& identity, Done done, OnFailure failed)
{
    // Another request may have refreshed the token after this one left:
    // repeat it with the new token instead of refreshing again.
    try {
        const std::optional<Token> stored = tokenDao_->getSavedToken();
        // With A rejected and B stored, the repeat can go out at once. While a refresh is running
        // the stored token is about to be replaced, so the caller queues for the outcome instead.
        if (stored && !stored->token.isEmpty() && stored->token != rejected.sentAccessToken && !refreshing_) {
            done(true);
            return;
        }
    } catch (...) {
        failed(AppError::current());
        return;
    }
    refreshToken1(identity.deviceId, identity.userAgent, std::move(done), std::move(failed));
}

void BaseApi::refreshToken1(const QString& deviceId, const QString& userAgent, Done done, OnFailure failed)
{
    // Queued before the check, so a caller that finds a refresh under way is still answered by it:
    // three rejections in a row cause one POST and three callbacks.
    waiting_.emplace_back(std::move(done), std::move(failed));
    if (refreshing_) return;

    std::optional<Token> stored;
    try {
        stored = tokenDao_->getSavedToken();
    } catch (...) {
        finishRefresh(false, AppError::current());
        return;
    }
    if (!stored) {
        finishRefresh(false, std::nullopt);
        return;
    }
    // Set before the request leaves, so that later callers only queue; from here each outcome must
    // pass through finishRefresh, or they would wait forever.
    refreshing_ = true;

    RequestOptions options;
    options.baseUrl = authBaseUrl_;
    options.requireAuth = false;
    options.headers = deviceHeaders(deviceId, userAgent);
    const QString body = JsonFields::toText(
        QJsonObject{{QStringLiteral("refresh_token"), stored->refreshToken.value_or(QString())}});
    // Sent on the network handler directly, not through sendWithRecovery: a 401 to the refresh
    // ends as "not renewed" and cannot start another refresh.
    network_->postWithEncode(
        ApiRoute("/api/token/refresh"), body,
        [this](const HttpResponse& response) {
            if (response.statusCode != 200) {
                finishRefresh(false, std::nullopt);
                return;
            }
            try {
                // Token and message length are both read before either is saved, so an answer that
                // cannot be read leaves the stored token as it was.
                const QJsonObject json = JsonFields::parseObject(response.body, QStringLiteral("the refresh answer"));
                const Token token = UserConverter::tokenFromJson(json);
                const int length = UserConverter::messageLength(json);
                tokenDao_->saveNewToken(token);
                tokenDao_->saveMsgLength(length);
            } catch (...) {
                finishRefresh(false, AppError::current());
                return;
            }
            finishRefresh(true, std::nullopt);
        },
        [this](const AppError& error) { finishRefresh(false, error); }, options);
}

void BaseApi::finishRefresh(bool ok, const std::optional<AppError>& error)
{
    // The flag is reset and the list taken over before any callback runs. A callback may repeat
    // its request and queue for a new refresh, which would otherwise change the list under the
    // loop or wait on a refresh already over.
    refreshing_ = false;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [done, failed] : waiting) {
        // An error outranks `ok`: with one present, waiters get `failed` and `done` is not called.
        if (error) {
            if (failed) failed(*error);
        } else if (done) {
            done(ok);
        }
    }
}

void BaseApi::sendWithRecovery(Request request, OnResponse onResponse, OnFailure onFailure)
{
    request(
        [this, request, onResponse, onFailure](const HttpResponse& response) {
            if (response.statusCode != 401) {
                onResponse(response);
                return;
            }
            // The answer is captured by value because the refresh may finish long after this
            // callback's reference has gone.
            resolve400CodeError(
                response,
                [request, onResponse, onFailure, response](bool repeat) {
                    // The repeat gets the caller's own callbacks, without this check, so a second
                    // 401 cannot loop.
                    if (repeat) request(onResponse, onFailure);
                    else onResponse(response);
                },
                onFailure);
        },
        onFailure);
}

void BaseApi::uploadWithRecovery(Upload upload, NetworkHandler::OnUpload onUpload, OnFailure onFailure,
                                 std::function<void()> notRenewed)
{
    // The token the upload leaves with: a rejection of a token replaced
    // meanwhile is simply repeated.
    QString sentToken;
    try {
        // Dropping seven characters removes the "Bearer " prefix: "Bearer abc" leaves "abc". If
        // the headers cannot be read, the token stays empty and the upload still goes out.
        sentToken = network_->commonHeaders().value(QStringLiteral("Authorization")).mid(7);
    } catch (...) {
    }
    upload(onUpload, [this, upload, onUpload, onFailure, notRenewed, sentToken](const AppError& error) {
        const auto* rejected = error.as<UploadStatusException>();
        // Uploads report a bad status as an error, not as a response; anything but a 401 goes
        // straight to the caller.
        if (!rejected || rejected->status() != 401) {
            onFailure(error);
            return;
        }
        HttpResponse response;
        response.statusCode = 401;
        // The rejection is rebuilt as a response so that uploads share the rules of
        // resolve400CodeError. Only an object can be recovered from: an array or a missing body
        // ends in `onFailure` with a TypeError.
        const QJsonValue body = rejected->body();
        if (body.isObject()) response.body = QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
        else if (body.isArray()) response.body = QString::fromUtf8(QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact));
        response.sentAccessToken = sentToken;
        resolve400CodeError(
            response,
            [upload, onUpload, onFailure, notRenewed, error](bool renewed) {
                // The second attempt reports straight to the caller. Without a renewal,
                // `notRenewed` takes the place of the original error when it is given.
                if (renewed) upload(onUpload, onFailure);
                else if (notRenewed) notRenewed();
                else onFailure(error);
            },
            onFailure);
    });
}
