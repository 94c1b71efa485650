#include "data/network/bounded_reply.h"

#include "data/network/document_part.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

constexpr const char* kTooLargeProperty = "quorvixAnswerTooLarge";
constexpr const char* kPartFailedProperty = "quorvixPartFailed";

bool isSuccess(QNetworkReply* reply)
{
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return code >= 200 && code <= 299;
}

} // namespace

bool BoundedReply::readWithin(QNetworkReply* reply, qint64 limit, QByteArray& body)
{
    const qint64 room = limit + 1 - body.size();
    if (room > 0 && reply->isOpen()) body.append(reply->read(std::min(room, reply->bytesAvailable())));
    return body.size() <= limit;
}

void BoundedReply::read(QNetworkReply* reply, qint64 limit, const std::shared_ptr<QByteArray>& body)
{
    const auto refuse = [reply] {
        reply->setProperty(kTooLargeProperty, true);
        if (reply->isRunning()) reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, refuse] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > limit) refuse();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, limit, body, refuse] {
        if (!readWithin(reply, limit, *body)) refuse();
    });
}

bool BoundedReply::finish(QNetworkReply* reply, qint64 limit, QByteArray& body)
{
    return !reply->property(kTooLargeProperty).toBool() && readWithin(reply, limit, body);
}

bool BoundedReply::readPartWithin(QNetworkReply* reply, qint64 limit, DocumentPart& part, qint64 textLimit,
                                  QByteArray& body)
{
    if (!isSuccess(reply)) return readWithin(reply, textLimit, body);
    while (reply->isOpen() && reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(std::min(kPartBufferBytes, limit + 1 - part.size()));
        if (chunk.isEmpty()) break;
        if (part.size() + chunk.size() > limit) return false;
        if (!part.write(chunk)) {
            reply->setProperty(kPartFailedProperty, true);
            return false;
        }
    }
    return part.size() <= limit;
}

void BoundedReply::readToPart(QNetworkReply* reply, qint64 limit, const std::shared_ptr<DocumentPart>& part,
                              qint64 textLimit, const std::shared_ptr<QByteArray>& body)
{
    reply->setReadBufferSize(kPartBufferBytes);
    const auto refuse = [reply] {
        if (!partFailed(reply)) reply->setProperty(kTooLargeProperty, true);
        if (reply->isRunning()) reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, textLimit, refuse] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > (isSuccess(reply) ? limit : textLimit)) refuse();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, limit, part, textLimit, body, refuse] {
        if (!readPartWithin(reply, limit, *part, textLimit, *body)) refuse();
    });
}

bool BoundedReply::finishToPart(QNetworkReply* reply, qint64 limit, DocumentPart& part, qint64 textLimit,
                                QByteArray& body)
{
    if (reply->property(kTooLargeProperty).toBool() || partFailed(reply)) return false;
    return readPartWithin(reply, limit, part, textLimit, body);
}

bool BoundedReply::partFailed(QNetworkReply* reply)
{
    return reply->property(kPartFailedProperty).toBool();
}
