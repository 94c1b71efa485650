/*
 * Sends each REST request through one access manager and turns the finished reply into exactly one
 * outcome, an answer or a failure. The verb methods lead to send and the two file methods to
 * upload; both first call prepare, which checks the address, reads the stored token and fixes the
 * TLS and cookie settings. The watchers and the bounded reader are attached right after sending,
 * before the event loop runs again. When the reply finishes, failureOf reads the rest of the body
 * and decides whether it counts as an answer. context_ is the receiver of the finished and delayed
 * callbacks, so destroying the handler silences them.
 */
#include "data/network/network_handler.h"

#include "data/dao/token_dao.h"
#include "data/network/bounded_reply.h"
#include "data/network/document_part.h"
#include "data/network/same_origin_redirect.h"
#include "data/network/upload_status_exception.h"
#include "domain/exceptions/socket_exception.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/document_util.h"
#include "utils/logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace {

// A request that sends nothing for this long fails instead of hanging.
constexpr int kTransferTimeoutMs = 60000;

// Media types that get a charset parameter when they carry none.
bool wantsCharset(const QString& mediaType)
{
    // The comparison is case-sensitive, so the caller passes the type trimmed and in lower case.
    // "image/svg+xml" matches through its "+xml" ending; "application/json" does not match and is
    // sent as the caller wrote it.
    return mediaType.startsWith(QLatin1String("text/")) || mediaType.endsWith(QLatin1String("/xml")) ||
           mediaType.endsWith(QLatin1String("+xml"));
}

// A named character set wins over the media type. For `application/json; charset="utf-8"` the
// second part gives `"utf-8"`, the quotes are cut off and the decoder is built for utf-8.
QString decodeBody(const QByteArray& bytes, const QString& contentType)
{
    // Splitting an empty content type still gives one empty part, so a missing header ends in the
    // Latin-1 branch at the bottom.
    const QStringList parts = contentType.split(QLatin1Char(';'));
    const QString mediaType = parts.value(0).trimmed().toLower();
    QString charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString p = parts.at(i).trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            // 8 is the length of "charset=". If the parameter is repeated, the last one counts.
            charset = p.mid(8).trimmed();
            if (charset.startsWith(QLatin1Char('"')) && charset.endsWith(QLatin1Char('"')) && charset.size() >= 2)
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    // A name the decoder does not know falls back to Latin-1, which maps each byte to a character
    // and so cannot fail. This holds for JSON too: the UTF-8 rule below applies only when no
    // charset was named.
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(bytes);
        return QString::fromLatin1(bytes);
    }
    if (mediaType == QLatin1String("application/json")) return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}

// Folds the reply's header lines into one entry per name, so a lookup such as "content-type" works
// however the server spelled it.
QHash<QString, QString> lowerCaseHeaders(QNetworkReply* reply)
{
    QHash<QString, QString> out;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromLatin1(value);
        if (out.contains(key)) {
            // Cookie lines are joined with a line break because a cookie's expiry date contains a
            // comma itself, and a comma join could not be split again. Two "Vary" lines "a" and
            // "b" become "a, b".
            out[key] += (key == QLatin1String("set-cookie") ? QStringLiteral("\n") : QStringLiteral(", ")) + text;
        } else {
            out.insert(key, text);
        }
    }
    return out;
}

// Keeps the reasons of a refused TLS handshake for the error text. The
// handshake fails: nothing ever ignores them.
void keepTlsErrors(QNetworkReply* reply)
{
    // The reply is also the context object, so the connection ends with it. The list is stored as
    // a property because the reasons are needed later, when transportError builds the text from
    // the finished reply.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        reply->setProperty("quorvixSslErrors", QVariant::fromValue(errors));
    });
}

// Name of the reply property that watchSending sets and transportError reads. Nothing resets it,
// so it keeps its value over repeated attempts of the same reply.
constexpr const char* kRequestLeft = "quorvixRequestLeft";

// Marks a reply once any of its request went out. After some failures Qt
// sends a request again on a new connection, so the last attempt's error
// (a refused connection, say) does not tell whether an earlier one reached
// the service.
void watchSending(QNetworkReply* reply)
{
    // Two signals are watched because either may be the first sign that bytes left: the request
    // itself, or progress on its body. A progress signal with 0 bytes sent proves nothing and is
    // passed over.
    const auto left = [reply] { reply->setProperty(kRequestLeft, true); };
    QObject::connect(reply, &QNetworkReply::requestSent, reply, left);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [left](qint64 sent, qint64) {
        if (sent > 0) left();
    });
}

// Qt names an unreachable host or network only in its error text, in the
// language of the translation installed.
bool unreachable(const QString& text)
{
    if (text.contains(QLatin1String("No route to host"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        return true;
    // These are source texts in Qt's own translation context, so translate gives the wording the
    // socket layer would have used in the installed language. Without a translation it returns the
    // English text.
    for (const char* source : {"Host unreachable", "Network unreachable"}) {
        if (text.contains(QCoreApplication::translate("QNativeSocketEngine", source), Qt::CaseInsensitive)) return true;
    }
    return false;
}

} // namespace

// What prepare hands to send and upload. The headers are kept beside the request, not on it,
// because send may still add or complete the Content-Type; each caller then copies them over as
// raw headers before sending.
struct NetworkHandler::Prepared {
    QNetworkRequest request;
    QMap<QString, QString> headers;
    // The bare token without its scheme, empty when no stored token was added. send returns it
    // with the answer.
    QString sentToken;
    // Built from the route's log form of the target, not from the address the request goes to. Log
    // lines use this one.
    QString logAddress;
};

// Wraps the finished configuration in a source that returns a copy, so both constructors share the
// late lookup in prepare.
NetworkHandler::NetworkHandler(std::shared_ptr<TokenDao> tokenDao, std::shared_ptr<Logger> logger,
                               QString defaultBaseUrl, QSslConfiguration sslConfiguration, NetworkFactory network)
    : NetworkHandler(std::move(tokenDao), std::move(logger), std::move(defaultBaseUrl),
                     SslSource([ssl = std::move(sslConfiguration)] { return ssl; }), std::move(network))
{
}

// The network factory runs here, while the TLS source is only stored until the first request is
// prepared. The handler is no QObject, so context_ stands in for it as the receiver of signals and
// timers.
NetworkHandler::NetworkHandler(std::shared_ptr<TokenDao> tokenDao, std::shared_ptr<Logger> logger,
                               QString defaultBaseUrl, SslSource sslSource, NetworkFactory network)
    : tokenDao_(std::move(tokenDao)),
      logger_(std::move(logger)),
      defaultBaseUrl_(std::move(defaultBaseUrl)),
      sslSource_(std::move(sslSource)),
      nam_(network ? network() : std::make_unique<QNetworkAccessManager>()),
      context_(std::make_unique<QObject>())
{
}

NetworkHandler::~NetworkHandler()
{
    // The callbacks of a finished reply are destroyed with that reply, and
    // they may hold the last reference to this handler: the reply is then in
    // the middle of its destruction, still a child of the access manager.
    // Destroying the manager here would delete it a second time. The manager
    // (with the requests still open, which it aborts) goes on the event loop;
    // their answers no longer reach this handler, as context_ goes now.
    context_.reset();
    // release() empties the member first; otherwise the unique_ptr would delete the manager at
    // once after this body.
    nam_.release()->deleteLater();
}

QMap<QString, QString> NetworkHandler::commonHeaders(bool requireAuth) const
{
    QMap<QString, QString> headers;
    if (!requireAuth) return headers;
    // A missing token is no error here: the request then goes out without the header. An exception
    // from the token store passes through to the caller; prepare catches it.
    const std::optional<Token> token = tokenDao_->getSavedToken();
    if (token && !token->token.isEmpty()) {
        // The prefix with its space is 7 characters long, and prepare cuts off exactly that many
        // to get the token back. Change both together.
        headers.insert(QStringLiteral("Authorization"), QStringLiteral("bearer ") + token->token);
    }
    return headers;
}

// A handler without a logger is allowed; its lines are dropped.
void NetworkHandler::log(const QString& line) const
{
    if (logger_) logger_->log(line);
}

QString NetworkHandler::headersLine(const QMap<QString, QString>& headers)
{
    QStringList parts;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // Compared without regard to case because callers may spell their own header names as they
        // like. A map with Accept "x" and Authorization "bearer abc" gives "{Accept: x,
        // Authorization: <masked>}".
        const bool secret = it.key().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0 ||
                            it.key().compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0;
        parts << it.key() + QStringLiteral(": ") + (secret ? QString::fromLatin1(kMask) : it.value());
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The zero timer lets the calling method return before its failure callback runs, so a local error
// reaches the caller in the same order as a network one. With context_ as the timer's context, the
// callback is dropped if the handler goes first.
void NetworkHandler::failLater(const OnFailure& onFailure, const AppError& error)
{
    QTimer::singleShot(0, context_.get(), [onFailure, error] {
        if (onFailure) onFailure(error);
    });
}

// An empty result means the failure has already been scheduled through failLater; the caller only
// has to return, and reporting it again would call onFailure twice.
std::optional<NetworkHandler::Prepared> NetworkHandler::prepare(const ApiRoute& route, const RequestOptions& options,
                                                                OnFailure& onFailure)
{
    const QString base = options.baseUrl.isEmpty() ? defaultBaseUrl_ : options.baseUrl;
    Prepared p;
    p.logAddress = base + route.logTarget();
    if (route.hasEmptyValue()) {
        // "DELETE /api/devtoken/" would act on the parent resource.
        if (logger_ && options.logged)
            logger_->error(QStringLiteral("<- EXCEPTION: empty value in the request path (%1)").arg(route.pattern()));
        failLater(onFailure, AppError::of(std::invalid_argument("empty value in the request path")));
        return std::nullopt;
    }
    // Strict parsing rejects a malformed address instead of repairing it. The https test comes
    // before the token is read, so no bearer header is ever built for a plain http address.
    const QUrl url(base + route.target(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        if (logger_ && options.logged)
            logger_->error(QStringLiteral("<- EXCEPTION: invalid request address (%1)").arg(route.pattern()));
        failLater(onFailure, AppError::of(std::invalid_argument("invalid request address")));
        return std::nullopt;
    }
    // The token store may throw. Caught here, that becomes an ordinary failure callback; uncaught,
    // it would escape from get and the other public methods.
    try {
        p.headers = commonHeaders(options.requireAuth);
    } catch (...) {
        const AppError error = AppError::current();
        if (logger_ && options.logged)
            logger_->error(QStringLiteral("<- EXCEPTION: %1 (%2)").arg(error.describe(), route.pattern()));
        failLater(onFailure, error);
        return std::nullopt;
    }
    const QString auth = p.headers.value(QStringLiteral("Authorization"));
    // 7 skips "bearer ", so "bearer abc" gives "abc".
    if (!auth.isEmpty()) p.sentToken = auth.mid(7);
    // Added after the common headers, so a caller's value replaces the default stored under the
    // same key.
    for (auto it = options.headers.cbegin(); it != options.headers.cend(); ++it) p.headers.insert(it.key(), it.value());

    p.request = QNetworkRequest(url);
    // Filled by the first request that gets this far and reused by later ones, so a slow source
    // delays only that one. An empty source means Qt's default configuration.
    if (!ssl_) {
        ssl_ = sslSource_ ? sslSource_() : QSslConfiguration::defaultConfiguration();
        // Set on top of whatever the source returned, so a configuration with weaker peer checking
        // still verifies the server.
        ssl_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    }
    p.request.setSslConfiguration(*ssl_);
    p.request.setTransferTimeout(kTransferTimeoutMs);
    // Cookies travel only where a caller sets them.
    p.request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Cookies in an answer are not stored in the manager's jar either; callers still find them
    // under "set-cookie" in the response headers.
    p.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The redirect rule has three steps: this one before sending, watch on the new reply, and
    // wasRefused in failureOf.
    SameOriginRedirect::prepare(p.request);
    return p;
}

// An absent body and an empty one differ: std::nullopt sends no body and leaves the content type
// alone, while an empty string is sent as zero bytes with a Content-Type.
void NetworkHandler::send(const QByteArray& method, const ApiRoute& route, const std::optional<QString>& body,
                          const RequestOptions& options, OnResponse onResponse, OnFailure onFailure)
{
    std::optional<Prepared> prepared = prepare(route, options, onFailure);
    if (!prepared) return;
    Prepared& p = *prepared;

    QByteArray bytes;
    if (body) {
        bytes = body->toUtf8();
        QString contentType;
        for (auto it = p.headers.cbegin(); it != p.headers.cend(); ++it) {
            if (it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) contentType = it.value();
        }
        // Without a type the body is labelled as UTF-8 plain text, matching the toUtf8 above.
        // "text/xml" becomes "text/xml; charset=utf-8", a type that already names a charset is
        // kept, and "application/json" stays as it is.
        if (contentType.isEmpty()) {
            p.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8"));
        } else if (!contentType.contains(QLatin1String("charset="), Qt::CaseInsensitive) &&
                   wantsCharset(contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower())) {
            p.headers.insert(QStringLiteral("Content-Type"), contentType + QStringLiteral("; charset=utf-8"));
        }
    }
    for (auto it = p.headers.cbegin(); it != p.headers.cend(); ++it) {
        p.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }

    // The same option silences the errors in prepare and the lines of the finished callback, so a
    // request with it off leaves no trace in the log.
    if (options.logged) {
        log(QStringLiteral("-> %1: %2").arg(QString::fromLatin1(method), p.logAddress));
        log(QStringLiteral("-> HEADERS: ") + headersLine(p.headers));
        if (method == "PATCH") log(QStringLiteral("-> BODY: {}"));
        else if (body) log(QStringLiteral("-> BODY: %1 characters").arg(body->size()));
    }

    // One call serves all verbs. The reply's signals come from the event loop, so connecting the
    // watchers and the reader afterwards, within this same call, misses nothing.
    QNetworkReply* reply = body ? nam_->sendCustomRequest(p.request, method, bytes)
                                : nam_->sendCustomRequest(p.request, method);
    keepTlsErrors(reply);
    watchSending(reply);
    SameOriginRedirect::watch(reply);
    // `options` and `route` are references that may be gone when the answer arrives, so the values
    // needed then are copied into locals and captured.
    const bool document = options.document;
    // Shared by the reader, which fills it as data arrives, and the finished callback, which
    // empties it.
    const auto answer = std::make_shared<QByteArray>();
    // A document with a folder goes to its file as it arrives; the file is
    // removed with the last holder of `part` unless the answer's handler
    // took it.
    std::shared_ptr<DocumentPart> part;
    // The folder matters only for a document; for other requests it is ignored and the answer
    // stays in memory.
    if (document && !options.partFolder.isEmpty()) {
        part = std::make_shared<DocumentPart>(options.partFolder, options.partForUser ? DocumentUtil::SavedFor::user
                                                                                      : DocumentUtil::SavedFor::client);
        // Two limits are given: 256 MiB for the document and 32 MiB for `answer`, from which the
        // finished callback takes the text of an error answer.
        BoundedReply::readToPart(reply, kMaxDocumentBytes, part, kMaxAnswerBytes, answer);
    } else {
        BoundedReply::read(reply, answerLimit(document), answer);
    }
    const bool logged = options.logged;
    const QString logAddress = p.logAddress;
    const QString pattern = route.pattern();
    const QString sentToken = p.sentToken;
    QObject::connect(reply, &QNetworkReply::finished, context_.get(),
                     [this, reply, document, answer, part, logged, logAddress, pattern, sentToken, onResponse,
                      onFailure] {
                         // Deleting the reply directly would destroy it in the middle of its own
                         // signal. Placed first, this covers every return below.
                         reply->deleteLater();
                         // This call also reads the last bytes into the buffer, so it has to come
                         // before the buffer is moved into the response.
                         if (const std::optional<AppError> error = failureOf(reply, document, *answer, part.get())) {
                             if (part) part->discard();
                             if (logger_ && logged)
                                 logger_->error(QStringLiteral("<- EXCEPTION: %1 (%2)").arg(error->describe(), pattern));
                             if (onFailure) onFailure(*error);
                             return;
                         }
                         HttpResponse response;
                         response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         response.headers = lowerCaseHeaders(reply);
                         response.rawBody = std::move(*answer);
                         // Only a 2xx answer counts as the document. A 404 to the same request
                         // leaves partPath empty and is decoded as text.
                         const bool written = part && response.statusCode >= 200 && response.statusCode <= 299;
                         if (written) {
                             // The status alone is not enough: a 200 whose file cannot be
                             // completed goes to onFailure, so a handler never gets the path of a
                             // partial file.
                             if (!part->complete()) {
                                 const AppError error = AppError::of(std::runtime_error("cannot write the download"));
                                 if (logger_ && logged)
                                     logger_->error(QStringLiteral("<- EXCEPTION: %1 (%2)").arg(error.describe(), pattern));
                                 if (onFailure) onFailure(error);
                                 return;
                             }
                             response.partPath = part->path();
                         }
                         // A document is saved as its bytes: its text would double a
                         // large download in memory. An error answer is read as text.
                         const bool asText = !document || response.statusCode < 200 || response.statusCode > 299;
                         if (asText)
                             response.body =
                                 decodeBody(response.rawBody, response.headers.value(QStringLiteral("content-type")));
                         // The token as it was when the request was prepared; the store may hold
                         // another one by now.
                         response.sentAccessToken = sentToken;
                         if (logged) {
                             log(QStringLiteral("<- RESPONSE CODE: %1 TO: [%2]").arg(response.statusCode).arg(logAddress));
                             log(QStringLiteral("<- RESPONSE BODY: %1 characters")
                                     .arg(asText ? response.body.size() : written ? part->size() : response.rawBody.size()));
                         }
                         // The callback may release the last reference to this handler, so no
                         // member is used after it. The discard below works on the captured `part`
                         // alone.
                         if (onResponse) onResponse(response);
                         if (part) part->discard();
                     });
}

// The order of the checks decides the message. An answer over the limit is aborted, which on its
// own would look like a timeout to transportError, so the specific causes are asked for first.
std::optional<AppError> NetworkHandler::failureOf(QNetworkReply* reply, bool document, QByteArray& answer,
                                                  DocumentPart* part)
{
    const StringsBase* strings = CustomLocalizationsDelegate::stringsBase;
    if (SameOriginRedirect::wasRefused(reply)) return AppError(strings->redirectRefused());
    const bool within = part ? BoundedReply::finishToPart(reply, kMaxDocumentBytes, *part, kMaxAnswerBytes, answer)
                             : BoundedReply::finish(reply, answerLimit(document), answer);
    // Asked before the size result, so that a file that could not be written is not reported as a
    // download that is too large.
    if (part && BoundedReply::partFailed(reply)) return AppError::of(std::runtime_error("cannot write the download"));
    if (!within) return AppError(document ? strings->downloadTooLarge() : strings->answerTooLarge());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt sets the status only once response headers have arrived, so its absence means there was
    // no HTTP answer at all.
    if (!status.isValid()) return transportError(reply);
    // Qt marks an error answer (4xx, 5xx) as an error too: its body is the
    // answer. A success that carries an error lost part of its body on the
    // way (the connection closed early, the decompression stopped).
    const int code = status.toInt();
    // A 200 with RemoteHostClosedError fails here as cut short, while a 404 with
    // ContentNotFoundError passes as an answer and reaches onResponse with its body.
    if (code >= 200 && code <= 299 && reply->error() != QNetworkReply::NoError)
        return AppError(strings->answerCutShort());
    return std::nullopt;
}

// Expects a finished reply without an HTTP status; failureOf makes sure of that. The text
// describes the last attempt, while the kind also takes earlier attempts into account.
AppError NetworkHandler::transportError(QNetworkReply* reply)
{
    using Kind = SocketException::Kind;
    // A connection that never came up sent nothing, unless an earlier
    // attempt of the same request went out.
    const Kind notConnected = reply->property(kRequestLeft).toBool() ? Kind::cut : Kind::neverConnected;
    QString text;
    // The cautious default: part of the request may have gone out. Only the cases that prove a
    // connection never came up replace it with notConnected.
    Kind kind = Kind::cut;
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("Failed host lookup: '%1'").arg(reply->url().host());
        kind = notConnected;
        break;
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("Connection refused");
        kind = notConnected;
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QStringLiteral("Connection closed by the server");
        break;
    case QNetworkReply::TimeoutError:
    // Qt ends a request that passes its transfer timeout by cancelling it, so this code is treated
    // like a timeout.
    case QNetworkReply::OperationCanceledError:
        text = QStringLiteral("Connection timed out");
        break;
    case QNetworkReply::SslHandshakeFailedError: {
        QStringList reasons;
        // The list comes from keepTlsErrors. If no reasons were recorded, the property reads as an
        // empty list and the general certificate text is used.
        for (const QSslError& e : reply->property("quorvixSslErrors").value<QList<QSslError>>())
            reasons << e.errorString();
        text = QStringLiteral("TLS handshake failed: ") +
               (reasons.isEmpty() ? QStringLiteral("the server's certificate is not trusted")
                                  : reasons.join(QStringLiteral("; ")));
        kind = notConnected;
        break;
    }
    // Qt has no error code of its own for an unreachable host, so its text is examined. Anything
    // else keeps only the number: UnknownNetworkError gives "Network error 99".
    default: {
        if (unreachable(reply->errorString())) {
            text = QStringLiteral("No route to host");
            kind = notConnected;
        } else {
            text = QStringLiteral("Network error %1").arg(static_cast<int>(reply->error()));
        }
    }
    }
    return AppError::of(SocketException(text, kind));
}

void NetworkHandler::get(const ApiRoute& route, OnResponse onResponse, OnFailure onFailure, RequestOptions options)
{
    send("GET", route, std::nullopt, options, std::move(onResponse), std::move(onFailure));
}

void NetworkHandler::postWithEncode(const ApiRoute& route, const QString& body, OnResponse onResponse,
                                    OnFailure onFailure, RequestOptions options)
{
    send("POST", route, body, options, std::move(onResponse), std::move(onFailure));
}

void NetworkHandler::putWithEncode(const ApiRoute& route, const QString& body, OnResponse onResponse,
                                   OnFailure onFailure, RequestOptions options)
{
    send("PUT", route, body, options, std::move(onResponse), std::move(onFailure));
}

void NetworkHandler::patch(const ApiRoute& route, OnResponse onResponse, OnFailure onFailure, RequestOptions options)
{
    send("PATCH", route, std::nullopt, options, std::move(onResponse), std::move(onFailure));
}

void NetworkHandler::httpDelete(const ApiRoute& route, OnResponse onResponse, OnFailure onFailure,
                                RequestOptions options)
{
    send("DELETE", route, std::nullopt, options, std::move(onResponse), std::move(onFailure));
}

void NetworkHandler::postFile(const QList<QPair<QString, QString>>& fields, const QStringList& files,
                              OnUpload onUpload, OnFailure onFailure)
{
    // The empty base selects the default one. All files share the field name "files[]", and
    // `false` selects the log line that lists the form field names.
    upload(QString(), ApiRoute("/api/faxes"), fields, QStringLiteral("files[]"), files, false, std::move(onUpload),
           std::move(onFailure));
}

void NetworkHandler::postMessageFile(const QString& baseUrl, const QString& file, const ApiRoute& route,
                                     OnUpload onUpload, OnFailure onFailure)
{
    // No form fields, one file, and `true` for the log line that gives the number of files and
    // bytes.
    upload(baseUrl, route, {}, QStringLiteral("file"), {file}, true, std::move(onUpload), std::move(onFailure));
}

// The multipart counterpart of send. All files are read into memory before anything is sent, so
// the service never gets an upload with one of its files missing.
void NetworkHandler::upload(const QString& baseUrl, const ApiRoute& route, const QList<QPair<QString, QString>>& fields,
                            const QString& filesField, const QStringList& files, bool dataLine, OnUpload onUpload,
                            OnFailure onFailure)
{
    // Only the base is set; token use and the rest follow the defaults of RequestOptions.
    RequestOptions options;
    options.baseUrl = baseUrl;
    std::optional<Prepared> prepared = prepare(route, options, onFailure);
    if (!prepared) return;
    Prepared& p = *prepared;

    // Owned here until a reply exists, so the early return for an unreadable file frees it
    // together with the parts already added.
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QStringList fieldNames;
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
        // The names are collected for the log line; the values are not logged.
        fieldNames << name;
    }
    qint64 fileBytes = 0;
    for (const QString& path : files) {
        QFile file(path);
        // One unreadable file ends the whole upload: if the third of three fails, the first two
        // are not sent either. The log names the route pattern, not the path.
        if (!file.open(QIODevice::ReadOnly)) {
            if (logger_) logger_->error(QStringLiteral("<- EXCEPTION: a file to upload cannot be read (%1)").arg(route.pattern()));
            failLater(onFailure, AppError::of(std::runtime_error("a file to upload cannot be read")));
            return;
        }
        const QByteArray data = file.readAll();
        fileBytes += data.size();
        // Only the base name travels: the local folder is nobody's business.
        QString name = QFileInfo(path).fileName();
        // The name goes inside quotes in a header line. A quote would end it early and a line
        // break would start a new header, so `a"b.pdf` is sent as `a_b.pdf`.
        name.replace(QLatin1Char('"'), QLatin1Char('_'));
        name.remove(QLatin1Char('\r'));
        name.remove(QLatin1Char('\n'));
        QHttpPart part;
        // The type is worked out from both the name and the content, so a file without a usable
        // extension can still get a fitting one.
        part.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFileNameAndData(name, data).name());
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(filesField, name));
        part.setBody(data);
        multipart->append(part);
    }
    // This method sets no Content-Type: Qt writes the multipart one itself, with the boundary that
    // separates the parts.
    for (auto it = p.headers.cbegin(); it != p.headers.cend(); ++it) {
        p.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }

    log(QStringLiteral("-> POST: ") + p.logAddress);
    log(QStringLiteral("-> HEADERS: ") + headersLine(p.headers));
    if (dataLine) log(QStringLiteral("-> DATA: %1 file(s), %2 bytes").arg(files.size()).arg(fileBytes));
    else log(QStringLiteral("-> BODY: fields {%1}, %2 file(s)").arg(fieldNames.join(QStringLiteral(", "))).arg(files.size()));

    QNetworkReply* reply = nam_->post(p.request, multipart.get());
    // Qt reads the parts while it sends, so they must live as long as the reply. The reply becomes
    // the owner before the unique_ptr lets go, leaving no moment without one.
    multipart->setParent(reply);
    multipart.release();
    keepTlsErrors(reply);
    watchSending(reply);
    SameOriginRedirect::watch(reply);
    const auto answer = std::make_shared<QByteArray>();
    BoundedReply::read(reply, answerLimit(false), answer);
    const QString logAddress = p.logAddress;
    const QString pattern = route.pattern();
    // Follows the same order as in send, but parses the body as JSON and treats a status outside
    // 200-299 as a failure.
    QObject::connect(reply, &QNetworkReply::finished, context_.get(), [this, reply, answer, logAddress, pattern,
                                                                         onUpload, onFailure] {
        reply->deleteLater();
        if (const std::optional<AppError> error = failureOf(reply, false, *answer)) {
            if (logger_) logger_->error(QStringLiteral("<- EXCEPTION: %1 (%2)").arg(error->describe(), pattern));
            if (onFailure) onFailure(*error);
            return;
        }
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = std::move(*answer);
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
        QJsonValue body;
        // When parsing fails, `body` stays a null value. Parsing comes before the status check
        // because an error answer hands its body on too: a 422 with a JSON object gives an
        // UploadStatusException with 422 and that object.
        if (parseError.error == QJsonParseError::NoError) body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        log(QStringLiteral("<- RESPONSE CODE: %1 TO: [%2]").arg(code).arg(logAddress));
        log(QStringLiteral("<- RESPONSE BODY: %1 characters").arg(bytes.size()));
        // Checked before the JSON error, so a 500 with an HTML page is reported by its status,
        // with a null body, and not as an answer that is not JSON.
        if (code < 200 || code > 299) {
            if (logger_) logger_->error(QStringLiteral("<- EXCEPTION: upload answered %1 (%2)").arg(code).arg(pattern));
            if (onFailure) onFailure(AppError::of(UploadStatusException(code, body)));
            return;
        }
        // An empty body is not valid JSON but is accepted: a 204 without content reaches onUpload
        // with a null value. Only other text that cannot be parsed fails.
        if (parseError.error != QJsonParseError::NoError && !bytes.trimmed().isEmpty()) {
            if (onFailure) onFailure(AppError::of(std::runtime_error("the upload's answer is not JSON")));
            return;
        }
        if (onUpload) onUpload(code, body);
    });
}
