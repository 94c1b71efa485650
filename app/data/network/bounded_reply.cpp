#include "data/network/bounded_reply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

constexpr const char* kTooLargeProperty = "quorvixAnswerTooLarge";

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
