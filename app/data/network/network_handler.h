#pragma once

#include "data/network/api_route.h"
#include "data/network/http_response.h"
#include "data/network/request_options.h"
#include "domain/exceptions/app_error.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DocumentPart;
class Logger;
class QNetworkAccessManager;
class QObject;
class QNetworkReply;
class QNetworkRequest;
class TokenDao;

// The one HTTP transport of the REST clients: builds the address from a base
// and a route, adds the bearer header of the stored token, sends the request
// with TLS verified against the configured authorities, writes request and
// answer lines to the log (credentials masked, bodies as their length) and
// hands the answer back on the event loop.
//
// Every answer with an HTTP status reaches `onResponse`, whatever the status;
// `onFailure` gets transport failures (a SocketException: no route, host
// lookup, refused, TLS, closed, timed out; its kind says whether any of the
// request may have gone out) and local errors such as an unreadable stored
// token.
//
// A redirect is followed only within the request's origin (see
// SameOriginRedirect); one to another origin fails the request with the
// localized redirectRefused text. An answer is read as it arrives and may
// hold at most kMaxAnswerBytes (kMaxDocumentBytes for a document): one that
// announces or reaches more is aborted there and fails with the localized
// answerTooLarge (downloadTooLarge) text. A 2xx answer whose body did not
// arrive whole (the connection closed before its end, its decompression
// stopped) fails with the localized answerCutShort text, so nothing takes
// part of an answer or a document for all of it. The body of a document's
// 2xx answer is left in `rawBody` only: `body` stays empty; a document sent
// with a part folder is written to its file as it arrives instead (see
// RequestOptions::partFolder), so no download is held whole in memory.
class NetworkHandler {
public:
    using OnResponse = std::function<void(const HttpResponse&)>;
    using OnUpload = std::function<void(int status, const QJsonValue& body)>;
    using OnFailure = std::function<void(const AppError&)>;

    static constexpr const char* kMask = "<masked>";
    // Far above any answer of the service (a page of a list is some hundred
    // kilobytes) and any document it serves (fax pages, invoices, hours of
    // recorded audio).
    static constexpr qint64 kMaxAnswerBytes = qint64(32) << 20;
    static constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;

    using NetworkFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;

    // Gives the TLS configuration; asked once, when the first request is
    // prepared (building it may wait for the system's authorities).
    using SslSource = std::function<QSslConfiguration()>;

    // `network` builds the HTTP client (a plain QNetworkAccessManager when empty).
    NetworkHandler(std::shared_ptr<TokenDao> tokenDao, std::shared_ptr<Logger> logger, QString defaultBaseUrl,
                   QSslConfiguration sslConfiguration, NetworkFactory network = {});
    NetworkHandler(std::shared_ptr<TokenDao> tokenDao, std::shared_ptr<Logger> logger, QString defaultBaseUrl,
                   SslSource sslSource, NetworkFactory network = {});
    // The answers still awaited are dropped: their callbacks never run. The
    // HTTP client goes on the event loop, as the last reference to this
    // handler may be released while one of its replies is being destroyed.
    virtual ~NetworkHandler();
    NetworkHandler(const NetworkHandler&) = delete;
    NetworkHandler& operator=(const NetworkHandler&) = delete;

    void get(const ApiRoute& route, OnResponse onResponse, OnFailure onFailure, RequestOptions options = {});
    // `body` is sent as UTF-8.
    void postWithEncode(const ApiRoute& route, const QString& body, OnResponse onResponse, OnFailure onFailure,
                        RequestOptions options = {});
    void putWithEncode(const ApiRoute& route, const QString& body, OnResponse onResponse, OnFailure onFailure,
                       RequestOptions options = {});
    void patch(const ApiRoute& route, OnResponse onResponse, OnFailure onFailure, RequestOptions options = {});
    void httpDelete(const ApiRoute& route, OnResponse onResponse, OnFailure onFailure, RequestOptions options = {});

    // Multipart POST to main base + "/api/faxes": the form fields, then one
    // part "files[]" per file. A status outside 200-299 fails with an
    // UploadStatusException carrying the status and the decoded body.
    void postFile(const QList<QPair<QString, QString>>& fields, const QStringList& files, OnUpload onUpload,
                  OnFailure onFailure);
    // Multipart POST of one part "file" to (baseUrl or main base) + route.
    void postMessageFile(const QString& baseUrl, const QString& file, const ApiRoute& route, OnUpload onUpload,
                         OnFailure onFailure);

    // {"Authorization": "bearer " + access token} when `requireAuth` and a
    // stored token has a non-empty access token; otherwise empty. Reads the
    // token store every time. Throws when the stored token cannot be read.
    QMap<QString, QString> commonHeaders(bool requireAuth = true) const;

    const QString& defaultBaseUrl() const { return defaultBaseUrl_; }

private:
    struct Prepared;

    void send(const QByteArray& method, const ApiRoute& route, const std::optional<QString>& body,
              const RequestOptions& options, OnResponse onResponse, OnFailure onFailure);
    void upload(const QString& baseUrl, const ApiRoute& route, const QList<QPair<QString, QString>>& fields,
                const QString& filesField, const QStringList& files, bool dataLine, OnUpload onUpload,
                OnFailure onFailure);
    std::optional<Prepared> prepare(const ApiRoute& route, const RequestOptions& options, OnFailure& onFailure);
    void failLater(const OnFailure& onFailure, const AppError& error);
    void log(const QString& line) const;
    static QString headersLine(const QMap<QString, QString>& headers);
    static AppError transportError(QNetworkReply* reply);
    static constexpr qint64 answerLimit(bool document) { return document ? kMaxDocumentBytes : kMaxAnswerBytes; }
    // Why a finished reply failed, after reading the rest of its answer into
    // `answer`: a redirect refused, an answer too large, a transport failure
    // (no HTTP status), or a success whose body was cut short (answerCutShort);
    // nothing when it answered.
    static std::optional<AppError> failureOf(QNetworkReply* reply, bool document, QByteArray& answer,
                                             DocumentPart* part = nullptr);

    std::shared_ptr<TokenDao> tokenDao_;
    std::shared_ptr<Logger> logger_;
    QString defaultBaseUrl_;
    SslSource sslSource_;
    std::optional<QSslConfiguration> ssl_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    // Receiver of every reply's answer: the callbacks go with this handler.
    std::unique_ptr<QObject> context_;
};
