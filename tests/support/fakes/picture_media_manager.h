#pragma once

#include "ui/media_manager/media_manager.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

// An attachment cache over a folder of the caller's: each media is "fetched"
// once (a picture of its own for an image type, a few bytes otherwise) into
// "<id>.jpeg" / "<id>.pdf" / "<id>.bin" and answered from the folder from then
// on, as the real cache answers from disk. Answers come on the event loop.
class PictureMediaManager : public MediaManager {
public:
    explicit PictureMediaManager(QString folder, QSize pictureSize = QSize(640, 480))
        : folder_(std::move(folder)), pictureSize_(pictureSize)
    {
    }

    void getCachedResource(const QString& id, const QString& type, PathAnswer answer) override
    {
        const QString path = pathOf(id, type);
        const std::optional<QString> found = QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
        QTimer::singleShot(0, [answer, found] { answer(found); });
    }
    void getAwsS3Resource(const QString& id, const QString& type, const QString&, Done done, bool = false,
                          const void* = nullptr) override
    {
        ++requests;
        const QString path = pathOf(id, type);
        if (!QFileInfo::exists(path)) {
            ++downloads;
            ++downloadsOf[id];
            write(path, type, id);
        }
        QTimer::singleShot(0, [done, path] { done(Result<QString>::success(path)); });
    }

    QString pathOf(const QString& id, const QString& type) const
    {
        const QString extension = type.startsWith(QLatin1String("image")) ? QStringLiteral(".jpeg")
                                  : type.contains(QLatin1String("pdf")) ? QStringLiteral(".pdf")
                                                                         : QStringLiteral(".bin");
        return QDir(folder_).filePath(id + extension);
    }

    int requests = 0;
    int downloads = 0;
    QHash<QString, int> downloadsOf;

private:
    void write(const QString& path, const QString& type, const QString& id) const
    {
        if (!type.startsWith(QLatin1String("image"))) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write("%PDF-1.4\n");
            return;
        }
        // A sky, a hill and a sun, in colours of the id's own.
        const int hue = int(qHash(id) % 360);
        QImage image(pictureSize_, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor::fromHsv(hue, 120, 235));
        sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 60, 255));
        p.fillRect(image.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 90));
        p.drawEllipse(QPointF(image.width() * 0.72, image.height() * 0.3), image.height() * 0.12, image.height() * 0.12);
        p.setBrush(QColor::fromHsv((hue + 120) % 360, 150, 140));
        p.drawEllipse(QRectF(-image.width() * 0.2, image.height() * 0.62, image.width() * 1.4, image.height() * 0.9));
        p.end();
        image.save(path, "JPEG", 85);
    }

    QString folder_;
    QSize pictureSize_;
};
