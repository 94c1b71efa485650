#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Decodes every picture the client shows from outside (attachment tiles, the
// photo viewer, profile photos, the files picked for a message) away from the
// UI thread, on a pool of its own of two threads, and keeps the decoded files
// (by file, its size and time, and the size asked) so a picture shown again
// is not decoded again.
//
// Only JPEG and PNG are pictures here, told by their content (a file's name
// says little: cached files are named by the type the sender claimed). A
// picture is decoded at the size it is shown, never whole first, and only
// the part of it shown: JPEG scaled while it is decoded, PNG averaged down
// row by row as it is read. What a decoding holds at its peak is bounded,
// whatever the picture's shape: the picture shown has at most
// kMaxShownPixels (one fitted within a side is made smaller to keep to it),
// and what the readers hold on the way, counted from the header, stays
// within kMaxDecodeBytes. A picture whose header announces more than
// kMaxPixels, one that cannot be shown as asked within those bounds (a width
// or a square that would take more pixels, an interlaced PNG, which only a
// decoding of the whole picture reads, larger than the bound whole) is
// refused for its size before any of it is decoded. Quitting waits only for
// the decodings under way, which stop at their next row.
class PictureDecoder {
public:
    static constexpr qint64 kMaxPixels = 50'000'000;
    static constexpr qint64 kMaxShownPixels = qint64(2048) * 2048;
    static constexpr qint64 kMaxDecodeBytes = qint64(64) << 20;
    static constexpr qint64 kCacheBytes = qint64(64) << 20;

    // How the picture is fitted to the size asked (never enlarged unless said).
    enum class Fit {
        width,  // that many pixels wide; refused when that takes more than kMaxShownPixels
        side,   // neither side over it, and no more than kMaxShownPixels
        cover,  // a square of that side: the middle of the picture, scaled to fill it (enlarged if need be)
    };

    struct Picture {
        // Upright; null when refused or unreadable.
        QImage image;
        // Refused for its size (see above): it is a picture, but too large
        // to show here.
        bool tooLarge = false;
        // The size its header announces, upright; invalid when it is not a
        // picture.
        QSize stored;
    };

    using Done = std::function<void(const Picture& picture)>;

    // The picture at `path` (or in `bytes`) fitted to `size` as `fit` says;
    // whole when `size` <= 0 (refused past kMaxShownPixels). Runs on the
    // calling thread.
    static Picture read(const QString& path, int size, Fit fit = Fit::width);
    static Picture read(const QByteArray& bytes, int size, Fit fit = Fit::width);
    // The picture kept for `path` at `size`, if any.
    static std::optional<Picture> cached(const QString& path, int size, Fit fit = Fit::width);
    // Decodes on the pool and answers on the UI thread, later, while
    // `context` lives; a picture kept already is answered without decoding,
    // and requests for one picture on its way share its decoding.
    static void decode(const QString& path, int size, QObject* context, Done done, Fit fit = Fit::width);
    // The same for a picture held in memory (a fetched answer); the result
    // is not kept here: the caller keeps what it needs.
    static void decode(const QByteArray& bytes, int size, QObject* context, Done done, Fit fit = Fit::width);

    // How many pictures were decoded since the start (a test's probe).
    static int decodeCount();
    // Forgets every kept picture.
    static void clear();
};
