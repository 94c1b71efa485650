#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class DocumentPart;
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

    // A document: a success (2xx) is written to `part` as it arrives, held
    // to `limit`, while Qt keeps at most kPartBufferBytes of it unread;
    // any other answer is read into `body`, held to `textLimit`.
    static constexpr qint64 kPartBufferBytes = qint64(1) << 20;
    static void readToPart(QNetworkReply* reply, qint64 limit, const std::shared_ptr<DocumentPart>& part,
                           qint64 textLimit, const std::shared_ptr<QByteArray>& body);
    // Once `reply` finished: moves the rest of its answer as readToPart
    // does; false when the answer was refused as too large or does not fit.
    static bool finishToPart(QNetworkReply* reply, qint64 limit, DocumentPart& part, qint64 textLimit,
                             QByteArray& body);
    // Whether writing the part failed (the reply was aborted for it).
    static bool partFailed(QNetworkReply* reply);

private:
    // Moves what `reply` holds into `body`, up to one byte past `limit`;
    // true while `body` stays within it.
    static bool readWithin(QNetworkReply* reply, qint64 limit, QByteArray& body);
    // Moves what `reply` holds into `part` (a success) or `body`; false when
    // the answer passed its limit or the part could not be written.
    static bool readPartWithin(QNetworkReply* reply, qint64 limit, DocumentPart& part, qint64 textLimit,
                               QByteArray& body);
};
