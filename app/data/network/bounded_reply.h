#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class QNetworkReply;

// An answer read as it arrives and held to a limit: one that announces, or
// reaches, more bytes than the limit is aborted there and marked, and
// nothing beyond the limit is kept. Used by every request that reads an
// answer from the network into memory.
class BoundedReply {
public:
    // Reads the answer of `reply` into `body` as it arrives.
    static void read(QNetworkReply* reply, qint64 limit, const std::shared_ptr<QByteArray>& body);
    // Once `reply` finished: moves the rest of its answer into `body`; false
    // when the answer was refused as too large or does not fit.
    static bool finish(QNetworkReply* reply, qint64 limit, QByteArray& body);

private:
    // Moves what `reply` holds into `body`, up to one byte past `limit`;
    // true while `body` stays within it.
    static bool readWithin(QNetworkReply* reply, qint64 limit, QByteArray& body);
};
