#include "ui/media_manager/picture_decoder.h"

#include "ui/media_manager/png_scaled_reader.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using Picture = PictureDecoder::Picture;
using Fit = PictureDecoder::Fit;

std::atomic<int> decodes{0};
// Set when the application goes: the decodings under way stop.
std::atomic<bool> stopping{false};

struct Waiter {
    QPointer<QObject> context;
    PictureDecoder::Done done;
};

// Everything below is used on the UI thread only.
struct Shared {
    QCache<QString, Picture> kept{static_cast<qsizetype>(PictureDecoder::kCacheBytes / 1024)};
    QHash<QString, std::vector<Waiter>> onTheirWay;
    QThreadPool pool;
    QObject receiver;

    Shared() { pool.setMaxThreadCount(2); }
};

Shared& shared()
{
    static Shared* instance = [] {
        auto* s = new Shared;
        // Gone with the application: the decodings still waiting for their
        // turn are dropped, and those under way stop at their next row.
        QObject::connect(qApp, &QObject::destroyed, [s] {
            stopping = true;
            s->pool.clear();
            s->pool.waitForDone();
            delete s;
        });
        return s;
    }();
    return *instance;
}

QString keyOf(const QString& path, int size, Fit fit)
{
    const QFileInfo info(path);
    const QString mark = fit == Fit::side ? QStringLiteral("s") : fit == Fit::cover ? QStringLiteral("c") : QString();
    return QStringLiteral("%1\n%2\n%3\n%4%5")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(size)
        .arg(mark);
}

qsizetype costOf(const Picture& picture)
{
    return std::max<qsizetype>(1, picture.image.sizeInBytes() / 1024);
}

// Turned as the file's orientation says (mirrored first, then turned).
QImage upright(QImage image, QImageIOHandler::Transformations transformation)
{
    if (image.isNull() || transformation == QImageIOHandler::TransformationNone) return image;
    image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                      transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
    return image;
}

// `stored` scaled by `factor` when that makes it smaller.
QSize shrunk(QSize stored, qreal factor)
{
    if (factor >= 1) return stored;
    return {std::max(1, qRound(stored.width() * factor)), std::max(1, qRound(stored.height() * factor))};
}

// The bytes a picture of `size` takes decoded whole in `format`.
qint64 wholeBytes(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 64 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return qint64(size.width()) * size.height() * bits / 8;
}

Picture decodeFrom(QIODevice* device, int size, Fit fit)
{
    Picture out;
    const QByteArray format = QImageReader::imageFormat(device);
    if (format != "jpeg" && format != "png") return out;
    QImageReader reader(device, format);
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return out;
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const bool turned = transformation & QImageIOHandler::TransformationRotate90;
    out.stored = turned ? stored.transposed() : stored;
    // Read from the header: nothing of a picture too large is decoded.
    if (qint64(stored.width()) * stored.height() > PictureDecoder::kMaxPixels) {
        out.tooLarge = true;
        return out;
    }

    // The size it is decoded at, in the file's own orientation, and for a
    // cover the part kept.
    QSize target = stored;
    QRect keep;
    if (size > 0) {
        switch (fit) {
        case Fit::width:
            target = shrunk(stored, qreal(size) / out.stored.width());
            break;
        case Fit::side:
            target = shrunk(stored, qreal(size) / std::max(stored.width(), stored.height()));
            break;
        case Fit::cover: {
            // Its shorter side scaled to the square's (never enlarged here),
            // then the middle square of that.
            target = shrunk(stored, qreal(size) / std::min(stored.width(), stored.height()));
            const int side = std::min({size, target.width(), target.height()});
            keep = QRect((target.width() - side) / 2, (target.height() - side) / 2, side, side);
            break;
        }
        }
    }

    QImage image;
    if (format == "png") {
        device->seek(0);
        PngScaledReader::Outcome read = PngScaledReader::Outcome::broken;
        image = PngScaledReader::read(device, target, &read, &stopping);
        if (read != PngScaledReader::Outcome::interlaced) {
            ++decodes;
        } else {
            // Its rows come in passes: only a decoding of the whole picture
            // reads it.
            if (wholeBytes(stored, reader.imageFormat()) > PictureDecoder::kMaxWholeBytes) {
                out.tooLarge = true;
                return out;
            }
            ++decodes;
            device->seek(0);
            QImageReader whole(device, "png");
            whole.setAutoTransform(false);
            image = whole.read();
            if (!image.isNull() && image.size() != target)
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    } else {
        // JPEG is decoded straight to the smaller size.
        if (target == stored && wholeBytes(stored, QImage::Format_RGB32) > PictureDecoder::kMaxWholeBytes) {
            out.tooLarge = true;
            return out;
        }
        ++decodes;
        if (target != stored) reader.setScaledSize(target);
        image = reader.read();
    }
    if (image.isNull()) return out;
    if (image.size() != target) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!keep.isEmpty()) {
        image = image.copy(keep);
        // A picture smaller than the square is enlarged to fill it.
        if (image.size() != QSize(size, size))
            image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out.image = upright(std::move(image), transformation);
    return out;
}

}  // namespace

Picture PictureDecoder::read(const QString& path, int size, Fit fit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decodeFrom(&file, size, fit);
}

Picture PictureDecoder::read(const QByteArray& bytes, int size, Fit fit)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    return decodeFrom(&buffer, size, fit);
}

std::optional<Picture> PictureDecoder::cached(const QString& path, int size, Fit fit)
{
    const Picture* picture = shared().kept.object(keyOf(path, size, fit));
    if (!picture) return std::nullopt;
    return *picture;
}

void PictureDecoder::decode(const QString& path, int size, QObject* context, Done done, Fit fit)
{
    Shared& s = shared();
    const QString key = keyOf(path, size, fit);
    if (const Picture* kept = s.kept.object(key)) {
        const Picture picture = *kept;
        QMetaObject::invokeMethod(
            context ? context : &s.receiver,
            [context = QPointer<QObject>(context), hadContext = context != nullptr, done, picture] {
                if (hadContext && !context) return;
                if (done) done(picture);
            },
            Qt::QueuedConnection);
        return;
    }
    auto it = s.onTheirWay.find(key);
    const bool first = it == s.onTheirWay.end();
    if (first) it = s.onTheirWay.insert(key, {});
    it->push_back(Waiter{QPointer<QObject>(context), std::move(done)});
    if (!first) return;
    s.pool.start([path, size, fit, key] {
        const Picture picture = read(path, size, fit);
        QMetaObject::invokeMethod(
            &shared().receiver,
            [key, picture] {
                Shared& s = shared();
                // A file that cannot be read is not kept: it may be fixed
                // later (a new download under the same name differs in size
                // or time anyway). One too large stays so.
                if (!picture.image.isNull() || picture.tooLarge) s.kept.insert(key, new Picture(picture), costOf(picture));
                const std::vector<Waiter> waiters = s.onTheirWay.take(key);
                for (const Waiter& waiter : waiters)
                    if (waiter.context && waiter.done) waiter.done(picture);
            },
            Qt::QueuedConnection);
    });
}

void PictureDecoder::decode(const QByteArray& bytes, int size, QObject* context, Done done, Fit fit)
{
    Shared& s = shared();
    const QPointer<QObject> answerTo(context);
    const bool hadContext = context != nullptr;
    s.pool.start([bytes, size, fit, answerTo, hadContext, done = std::move(done)] {
        const Picture picture = read(bytes, size, fit);
        QMetaObject::invokeMethod(
            &shared().receiver,
            [answerTo, hadContext, done, picture] {
                if (hadContext && !answerTo) return;
                if (done) done(picture);
            },
            Qt::QueuedConnection);
    });
}

int PictureDecoder::decodeCount()
{
    return decodes.load();
}

void PictureDecoder::clear()
{
    shared().kept.clear();
}
