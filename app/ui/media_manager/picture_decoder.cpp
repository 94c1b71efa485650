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
#include <cmath>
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

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// The bytes a picture of `size` takes decoded whole in `format`.
qint64 wholeBytes(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 64 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return pixelsOf(size) * bits / 8;
}

// What the plans below count may take this much of the bound; the rest is
// left for what the libraries hold besides (their tables, the allocator's
// own).
constexpr qint64 kPlannedBytes = PictureDecoder::kMaxDecodeBytes / 8 * 7;

// What a PNG read row by row holds for each pixel of its width: libpng's
// row and the one before it (up to 8 bytes a pixel each, 16-bit colour with
// transparency), the row handed over and the column each pixel goes to.
constexpr qint64 kRowBytesPerPixel = 24;

// What is decoded, in the file's own orientation: the part of the picture
// shown, the size it is decoded at, and the size it is shown at (a cover's
// square, when the part is smaller).
struct Plan {
    QRect region;
    QSize target;
    QSize shown;
};

// The plan for showing `stored` (upright: `upright`) as `fit` says at `size`,
// its pixels kept to kMaxShownPixels; none when it cannot be.
std::optional<Plan> planFor(QSize stored, QSize upright, int size, Fit fit)
{
    const qint64 most = PictureDecoder::kMaxShownPixels;
    Plan plan{QRect(QPoint(0, 0), stored), stored, stored};
    if (size <= 0) {
        if (pixelsOf(stored) > most) return std::nullopt;
        return plan;
    }
    switch (fit) {
    case Fit::width:
        plan.target = shrunk(stored, qreal(size) / upright.width());
        break;
    case Fit::side: {
        // Neither side over the size; made smaller again when that still
        // holds too many pixels.
        qreal factor = qreal(size) / std::max(stored.width(), stored.height());
        factor = std::min(factor, std::sqrt(qreal(most) / qreal(pixelsOf(stored))));
        plan.target = shrunk(stored, factor);
        while (pixelsOf(plan.target) > most) {
            factor *= 0.99;
            plan.target = shrunk(stored, factor);
        }
        break;
    }
    case Fit::cover: {
        // The middle square of the picture, scaled to the square's side (a
        // smaller one enlarged once decoded).
        const int side = std::min(stored.width(), stored.height());
        plan.region = QRect((stored.width() - side) / 2, (stored.height() - side) / 2, side, side);
        plan.target = QSize(std::min(size, side), std::min(size, side));
        plan.shown = QSize(size, size);
        if (pixelsOf(plan.shown) > most) return std::nullopt;
        return plan;
    }
    }
    if (pixelsOf(plan.target) > most) return std::nullopt;
    plan.shown = plan.target;
    return plan;
}

// What is done once the picture is decoded: the cover's square enlarged and
// the picture turned upright, each a copy.
qint64 finishingBytes(const Plan& plan, QImageIOHandler::Transformations transformation)
{
    qint64 bytes = 0;
    if (plan.shown != plan.target) bytes += pixelsOf(plan.shown) * 4;
    if (transformation != QImageIOHandler::TransformationNone) bytes += pixelsOf(plan.shown) * 4;
    return bytes;
}

// The size Qt's JPEG reader decodes `stored` at before it scales it to
// `target` smoothly: libjpeg's nearest size of eighths at least as large.
QSize jpegDecodedSize(QSize stored, QSize target)
{
    const double factor = std::min(double(stored.width()) / target.width(), double(stored.height()) / target.height());
    const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
    return {(stored.width() * eighths + 7) / 8, (stored.height() * eighths + 7) / 8};
}

// The same for the part `region` (Qt's reader scales a part by a half, a
// quarter or an eighth, only where the part's edges fall on that many
// pixels).
QSize jpegDecodedSize(QRect region, QSize target)
{
    int denominator = std::min(region.width() / target.width(), region.height() / target.height());
    denominator = denominator >= 8 ? 8 : denominator >= 4 ? 4 : denominator >= 2 ? 2 : 1;
    while (denominator > 1 && (region.x() % denominator || region.y() % denominator || region.width() % denominator
                               || region.height() % denominator))
        denominator /= 2;
    return region.size() / denominator;
}

// `region` moved and made smaller by a few pixels so that its edges fall on
// eight pixels: Qt's JPEG reader then decodes it at an eighth where it can.
QRect onEights(QRect region)
{
    if (region.width() < 64 || region.height() < 64) return region;
    const int width = region.width() & ~7;
    const int height = region.height() & ~7;
    return {(region.x() + (region.width() - width) / 2) & ~7, (region.y() + (region.height() - height) / 2) & ~7, width,
            height};
}

// What libjpeg keeps of the whole picture while it decodes a progressive
// JPEG (every component's coefficients, two bytes each, at the component's
// own sampling), read from its frame header; 0 for one decoded a few rows at
// a time. `device` is left where it was.
qint64 jpegWholeBytes(QIODevice* device)
{
    const qint64 at = device->pos();
    const auto byte = [&](int* value) {
        char c = 0;
        if (!device->getChar(&c)) return false;
        *value = quint8(c);
        return true;
    };
    qint64 bytes = 0;
    int a = 0;
    int b = 0;
    if (device->seek(0) && byte(&a) && byte(&b) && a == 0xFF && b == 0xD8) {
        for (int segments = 0; segments < 4096; ++segments) {
            int kind = 0;
            if (!byte(&a) || a != 0xFF || !byte(&kind)) break;
            while (kind == 0xFF)
                if (!byte(&kind)) break;
            if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD8)) continue;
            int high = 0;
            int low = 0;
            if (kind == 0xD9 || kind == 0xDA || !byte(&high) || !byte(&low)) break;
            const int length = (high << 8 | low) - 2;
            if (length < 0) break;
            const bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
            if (!frame) {
                if (!device->seek(device->pos() + length)) break;
                continue;
            }
            if (kind != 0xC2 && kind != 0xC6 && kind != 0xCA && kind != 0xCE) break;
            const QByteArray body = device->read(length);
            if (body.size() < 6) break;
            const auto at16 = [&](int i) { return quint8(body[i]) << 8 | quint8(body[i + 1]); };
            const qint64 height = at16(1);
            const qint64 width = at16(3);
            const int count = quint8(body[5]);
            if (body.size() < 6 + 3 * count) break;
            int most = 1;
            int mostDown = 1;
            for (int i = 0; i < count; ++i) {
                const int sampling = quint8(body[6 + 3 * i + 1]);
                most = std::max(most, sampling >> 4);
                mostDown = std::max(mostDown, sampling & 15);
            }
            for (int i = 0; i < count; ++i) {
                const int sampling = quint8(body[6 + 3 * i + 1]);
                const qint64 across = std::max(1, sampling >> 4);
                const qint64 down = std::max(1, sampling & 15);
                // Blocks of 8 x 8, whole units of the component's sampling.
                const qint64 blocksAcross = ((width * across + most - 1) / most + 8 * across - 1) / (8 * across) * across;
                const qint64 blocksDown = ((height * down + mostDown - 1) / mostDown + 8 * down - 1) / (8 * down) * down;
                bytes += blocksAcross * blocksDown * 64 * 2;
            }
            break;
        }
    }
    device->seek(at);
    return bytes;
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
    if (pixelsOf(stored) > PictureDecoder::kMaxPixels) {
        out.tooLarge = true;
        return out;
    }
    std::optional<Plan> planned = planFor(stored, out.stored, size, fit);
    if (!planned) {
        out.tooLarge = true;
        return out;
    }
    const bool png = format == "png";
    const qint64 jpegWhole = png ? 0 : jpegWholeBytes(device);
    // What a decoding by `plan` holds at its peak, counted from the header.
    // PNG: a row, the picture made. JPEG: the picture decoded (its part, at
    // the nearest eighth, or for a part a half, a quarter or an eighth), with
    // the whole picture's coefficients when progressive, then that picture
    // and the one scaled from it. Then what is done to the picture made.
    const auto peakOf = [&](const Plan& plan) {
        qint64 bytes = 0;
        if (png) {
            bytes = stored.width() * kRowBytesPerPixel + pixelsOf(plan.target) * 4;
        } else {
            const bool whole = plan.region.size() == stored;
            const QRect region = whole ? plan.region : onEights(plan.region);
            const bool scaled = plan.target != region.size();
            const qint64 decoded = 4 * (!scaled ? pixelsOf(region.size())
                                        : whole ? pixelsOf(jpegDecodedSize(stored, plan.target))
                                                : pixelsOf(jpegDecodedSize(region, plan.target)));
            bytes = std::max(jpegWhole + decoded + stored.width() * qint64(4),
                             decoded + (scaled ? pixelsOf(plan.target) * 4 : 0));
        }
        return bytes + finishingBytes(plan, transformation);
    };
    // Within a side the picture may be shown smaller to keep to the bound.
    while (fit == Fit::side && size > 0 && peakOf(*planned) > kPlannedBytes
           && pixelsOf(planned->target) > 1) {
        const QSize before = planned->target;
        const QSize smaller = shrunk(before, 0.9);
        planned = planFor(stored, out.stored, std::max(smaller.width(), smaller.height()), fit);
        if (!planned || planned->target == before) break;
    }
    if (!planned || peakOf(*planned) > kPlannedBytes) {
        out.tooLarge = true;
        return out;
    }
    const Plan& plan = *planned;
    const bool whole = plan.region.size() == stored;

    QImage image;
    if (png) {
        device->seek(0);
        PngScaledReader::Outcome read = PngScaledReader::Outcome::broken;
        image = PngScaledReader::read(device, plan.region, plan.target, &read, &stopping);
        if (read != PngScaledReader::Outcome::interlaced) {
            ++decodes;
        } else {
            // Its rows come in passes: only a decoding of the whole picture
            // reads it, then its part copied, made a picture that scales
            // well, and scaled.
            const qint64 peak = wholeBytes(stored, reader.imageFormat()) + pixelsOf(stored) * 4
                + pixelsOf(plan.target) * 4 + finishingBytes(plan, transformation);
            if (peak > kPlannedBytes) {
                out.tooLarge = true;
                return out;
            }
            ++decodes;
            device->seek(0);
            QImageReader all(device, "png");
            all.setAutoTransform(false);
            image = all.read();
            if (!whole && !image.isNull()) image = image.copy(plan.region);
            if (!image.isNull() && image.size() != plan.target)
                image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    } else {
        // JPEG: the part shown decoded straight to a smaller size, then
        // scaled to the size asked; a part is read row by row.
        const QRect region = whole ? plan.region : onEights(plan.region);
        ++decodes;
        if (!whole) reader.setClipRect(region);
        if (plan.target != region.size()) reader.setScaledSize(plan.target);
        image = reader.read();
    }
    if (image.isNull()) return out;
    if (image.size() != plan.target) image = image.scaled(plan.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A part smaller than the square is enlarged to fill it.
    if (plan.shown != plan.target) image = image.scaled(plan.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
