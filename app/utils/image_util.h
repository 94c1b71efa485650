#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Shrinks picked images before they are sent: under the size limit of a
// message attachment, and to the fixed width of a fax page. Prepared images
// are JPEG files in the temporary directory, named after the source with
// "_compressed" or "_resized". Read and write failures are thrown as
// std::runtime_error; an image that cannot be decoded is passed on as it is.
class ImageUtil {
public:
    struct Compression {
        int percent = 100;
        int quality = 70;
    };

    static constexpr qint64 kMmsMaxBytes = 1900000;
    static constexpr qint64 kFaxMaxBytes = 6291456;
    static constexpr int kFaxWidth = 826;
    static constexpr int kDefaultQuality = 70;
    static constexpr int kResizeQuality = 80;

    // The source when it is at most 1.9 MB, else a scaled-down copy.
    static QString prepareImageToMMS(const QString& path);
    // A copy 826 pixels wide, scaled down first when the source passes 6 MiB.
    static QString prepareImageToFax(const QString& path);
    // The image upright, scaled to `percent` of its size, as JPEG of
    // `quality`; the source itself when it is not an image.
    static QString compressImage(const QString& path, int percent, int quality = kDefaultQuality);
    // The image upright and 826 pixels wide, as JPEG of quality 80; nothing
    // when the source is not an image.
    static std::optional<QString> resizeImage(const QString& path);

    // How a message attachment of `sizeBytes` is scaled; nothing when it is
    // sent as it is.
    static std::optional<Compression> mmsCompression(qint64 sizeBytes);
    // The percent a fax image of `sizeBytes` is scaled to before resizing;
    // nothing when it is not scaled.
    static std::optional<int> faxCompressionPercent(qint64 sizeBytes);
    // Where a prepared copy of `source` with `suffix` is written.
    static QString temporaryPath(const QString& source, const QString& suffix);
};
