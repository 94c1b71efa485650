#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

// Why an attachment could not be fetched or kept. Carried by the error
// results of MediaManager::getAwsS3Resource.
class MediaFetchError : public std::runtime_error {
public:
    enum class Kind {
        notCacheable,    // no id, or no signed-in account to keep it for
        refusedAddress,  // not an https address (file:, qrc:, data:, ...)
        refusedRedirect, // a redirect to an address of another scheme
        timedOut,        // the transfer stalled or took too long
        tooLarge,        // announced or reached more than the size limit
        emptyBody,       // a 200 answer without a single byte
        status,          // an answer other than 200; detail holds its body
        network,         // the transfer failed or was cut short
        file,            // the file could not be written
        waitsForUser,    // larger than a tile fetches by itself: only a tap fetches it
    };

    // `bytes`: the size the host announced, -1 when unknown.
    MediaFetchError(Kind kind, QString detail, qint64 bytes = -1)
        : std::runtime_error(detail.toStdString()), kind_(kind), detail_(std::move(detail)), bytes_(bytes)
    {
    }

    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    qint64 bytes() const { return bytes_; }

private:
    Kind kind_;
    QString detail_;
    qint64 bytes_ = -1;
};
