#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Decodes the pictures of attachment tiles and of the photo viewer away from
// the UI thread, and keeps the decoded thumbnails (by file, its size and
// time, and the width asked) so a tile shown again is not decoded again.
//
// Only JPEG and PNG are pictures here, told by their content (a file's name
// says little: cached files are named by the type the sender claimed); a
// picture whose header announces more than kMaxPixels is refused before any
// of it is decoded. Refused and undecodable pictures come back null.
class PictureDecoder {
public:
    static constexpr qint64 kMaxPixels = 50'000'000;
    static constexpr qint64 kCacheBytes = qint64(64) << 20;

    using Done = std::function<void(const QImage& picture)>;

    // The picture at `path` decoded `width` pixels wide (never enlarged;
    // keeping its aspect ratio, upright), or with neither side over `width`
    // when `bySide`; full size when `width` <= 0. Runs on the calling
    // thread; null as said above.
    static QImage read(const QString& path, int width, bool bySide = false);
    // The decoded picture kept for `path` at `width`, if any.
    static std::optional<QImage> cached(const QString& path, int width, bool bySide = false);
    // Decodes on a worker thread and answers on the UI thread, later, while
    // `context` lives; a picture kept already is answered without decoding,
    // and requests for one picture on its way share its decoding.
    static void decode(const QString& path, int width, QObject* context, Done done, bool bySide = false);

    // How many pictures were decoded since the start (a test's probe).
    static int decodeCount();
    // Forgets every kept picture.
    static void clear();
};
