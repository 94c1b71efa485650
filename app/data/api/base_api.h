#pragma once

#include "data/network/network_handler.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class GlobalStatus;
class TokenDao;

// Who is asking: the device identifier and the JSON text of the device
// description, sent with the token refresh.
struct DeviceIdentity {
    QString deviceId;
    QString userAgent;
};

// The recovery every REST client shares for an HTTP 401: refresh the access
// token and repeat the request, or ask the application to sign out.
//
// Requests rejected together share one refresh: while a refresh is in flight
// the others wait for its outcome, and a request rejected with a token that
// has since been replaced is simply repeated. The service rotates refresh
// tokens, so a second refresh with the same refresh token would lose the
// session.
class BaseApi {
public:
    using Done = std::function<void(bool)>;
    using OnFailure = NetworkHandler::OnFailure;
    using OnResponse = NetworkHandler::OnResponse;
    // Sends one request; called again for the repeat.
    using Request = std::function<void(OnResponse, OnFailure)>;
    // Reads the device identity; absent or throwing when it cannot be read.
    using DeviceIdentityReader = std::function<std::optional<DeviceIdentity>()>;

    BaseApi(std::shared_ptr<TokenDao> tokenDao, std::shared_ptr<NetworkHandler> networkHandler,
            std::shared_ptr<GlobalStatus> globalStatus, QString authBaseUrl, DeviceIdentityReader deviceIdentity);

    // For the answer of a request rejected with 401: true when the token was
    // refreshed (or already replaced since the request left) and the request
    // is to be repeated. Cause "1001" refreshes; the message
    // "Invalid JWT Token" refreshes too, and raises the logout request (once
    // per rejected token) when the refresh is refused. A body that is not a
    // JSON object, or a missing device identity on "1001", fails; a refresh
    // that does not reach the service fails with its error.
    void resolve400CodeError(const HttpResponse& rejected, Done done, OnFailure failed);

    // The refresh request: true when a new token was stored; false when no
    // token is stored or the service refused. Joins a refresh in flight.
    void refreshToken1(const QString& deviceId, const QString& userAgent, Done done, OnFailure failed);

    // The response rule's recovery for one call: sends `request`; a 401 goes
    // through resolve400CodeError and, when that answers true, the request is
    // sent once more. Every other answer, and the second 401, reaches
    // `onResponse`.
    void sendWithRecovery(Request request, OnResponse onResponse, OnFailure onFailure);

    // Sends one multipart upload; called again for the repeat.
    using Upload = std::function<void(NetworkHandler::OnUpload, OnFailure)>;
    // The same recovery for an upload, whose rejection arrives as an
    // UploadStatusException: a 401 goes through resolve400CodeError and,
    // when that answers true, the upload is sent once more. When the token
    // could not be renewed, `notRenewed` runs (without one, `onFailure` gets
    // the rejection); a second 401 reaches `onFailure`.
    void uploadWithRecovery(Upload upload, NetworkHandler::OnUpload onUpload, OnFailure onFailure,
                            std::function<void()> notRenewed = nullptr);

    // The headers of a request that names the device: "Content-Type"
    // (JSON), "Device-Id" and "User-Agent".
    static QMap<QString, QString> deviceHeaders(const QString& deviceId, const QString& userAgent);

private:
    // Repeats at once when the token was replaced since `rejected` left;
    // otherwise refreshes (or joins the refresh in flight).
    void renew(const HttpResponse& rejected, const DeviceIdentity& identity, Done done, OnFailure failed);
    void finishRefresh(bool ok, const std::optional<AppError>& error);

    std::shared_ptr<TokenDao> tokenDao_;
    std::shared_ptr<NetworkHandler> network_;
    std::shared_ptr<GlobalStatus> globalStatus_;
    QString authBaseUrl_;
    DeviceIdentityReader deviceIdentity_;

    bool refreshing_ = false;
    std::vector<std::pair<Done, OnFailure>> waiting_;
    QString lastLogoutToken_;
};
