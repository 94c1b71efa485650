#include "ui/media_manager/picture_decoder.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <vector>

namespace {

std::atomic<int> decodes{0};

struct Waiter {
    QPointer<QObject> context;
    PictureDecoder::Done done;
};

// Everything below is used on the UI thread only.
struct Shared {
    QCache<QString, QImage> kept{static_cast<qsizetype>(PictureDecoder::kCacheBytes / 1024)};
    QHash<QString, std::vector<Waiter>> onTheirWay;
    QThreadPool pool;
    QObject receiver;

    Shared() { pool.setMaxThreadCount(2); }
};

Shared& shared()
{
    static Shared* instance = [] {
        auto* s = new Shared;
        // Gone with the application; the pool waits for its last decoding.
        QObject::connect(qApp, &QObject::destroyed, [s] {
            s->pool.waitForDone();
            delete s;
        });
        return s;
    }();
    return *instance;
}

QString keyOf(const QString& path, int width, bool bySide)
{
    const QFileInfo info(path);
    return QStringLiteral("%1\n%2\n%3\n%4%5")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(width)
        .arg(bySide ? QStringLiteral("s") : QString());
}

qsizetype costOf(const QImage& image)
{
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

}  // namespace

QImage PictureDecoder::read(const QString& path, int width, bool bySide)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray format = QImageReader::imageFormat(&file);
    if (format != "jpeg" && format != "png") return {};
    QImageReader reader(&file, format);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return {};
    // Read from the header: nothing of a picture too large is decoded.
    if (qint64(stored.width()) * stored.height() > kMaxPixels) return {};
    if (width > 0) {
        // The orientation tag may turn the picture: its upright width counts.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const int uprightWidth = turned ? stored.height() : stored.width();
        const int bound = bySide ? std::max(stored.width(), stored.height()) : uprightWidth;
        if (bound > width) {
            const qreal factor = qreal(width) / bound;
            reader.setScaledSize(
                QSize(std::max(1, qRound(stored.width() * factor)), std::max(1, qRound(stored.height() * factor))));
        }
    }
    ++decodes;
    return reader.read();
}

std::optional<QImage> PictureDecoder::cached(const QString& path, int width, bool bySide)
{
    const QImage* image = shared().kept.object(keyOf(path, width, bySide));
    if (!image) return std::nullopt;
    return *image;
}

void PictureDecoder::decode(const QString& path, int width, QObject* context, Done done, bool bySide)
{
    Shared& s = shared();
    const QString key = keyOf(path, width, bySide);
    if (const QImage* image = s.kept.object(key)) {
        const QImage picture = *image;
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
    s.pool.start([path, width, bySide, key] {
        const QImage picture = read(path, width, bySide);
        QMetaObject::invokeMethod(
            &shared().receiver,
            [key, picture] {
                Shared& s = shared();
                // A picture that cannot be had is not kept: the file may be
                // fixed later (a new download under the same name differs
                // in size or time anyway).
                if (!picture.isNull()) s.kept.insert(key, new QImage(picture), costOf(picture));
                const std::vector<Waiter> waiters = s.onTheirWay.take(key);
                for (const Waiter& waiter : waiters)
                    if (waiter.context && waiter.done) waiter.done(picture);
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
