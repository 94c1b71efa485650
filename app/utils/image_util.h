#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Shrinks picked images before they are sent: under the size limit of a
// message attachment, and to the fixed width of a fax page. Prepared images
// are JPEG files named after the source with "_compressed" or "_resized",
// each alone in an owner-only folder of its own inside the folder of the
// process that made it, <downloads>/prepared/<id> (the prepared folder is
// removed with the downloads at sign-out and at a domain change): two
// sources of the same name, picked in two conversations or in one message,
// never share a copy, and a copy never replaces anything. The process holds
// the lock <downloads>/prepared/<id>.lock while it runs, so that another
// copy of the program started meanwhile leaves its copies alone. Whoever asked for a copy removes it with
// removePrepared once it is no longer needed. Read and write failures are
// thrown as std::runtime_error; an image that cannot be decoded is passed on
// as it is.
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
    // A new place for a prepared copy of `source` with `suffix`: the file
    // name without its last extension + suffix + ".jpg", inside a folder made
    // for it alone. Throws when the folder cannot be made.
    static QString temporaryPath(const QString& source, const QString& suffix);
    // <downloads>/prepared, created owner-only. Throws without a data folder.
    static QString preparedFolder();
    // Its name inside the downloads folder.
    static constexpr QLatin1StringView kPreparedFolderName{"prepared"};
    // Whether `path` is a copy made here (in a copy's folder inside a
    // process's folder inside preparedFolder()).
    static bool isPrepared(const QString& path);
    // Removes a copy made here with its folder; anything else is left alone.
    // True when it is gone.
    static bool removePrepared(const QString& path);
    // Removes every copy whose process has ended (at start: no draft and no
    // sending of an earlier run holds one), with its process's folder; the
    // copies of a process still running (another copy of the program, this
    // one) stay. True when none of an ended process is left.
    static bool sweepPrepared();
};
