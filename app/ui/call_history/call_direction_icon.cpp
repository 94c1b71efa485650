#include "ui/call_history/call_direction_icon.h"

#include "res/theme/quorvix_colors_x.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

struct Entry {
    const char* direction;
    const char* asset;
    QuorvixColors::Slot slot;
};

const Entry kEntries[] = {
    {"missedCall", "res/assets/images/call_dir_missed.svg", &QuorvixColors::error},
    {"inbound", "res/assets/images/call_dir_incoming.svg", &QuorvixColors::success},
    {"outbound", "res/assets/images/call_dir_outgoing.svg", &QuorvixColors::primary},
    {"local", "res/assets/images/call_dir_internal.svg", &QuorvixColors::highlight},
};
const Entry kUnknown{"", "res/assets/images/call_dir_unknown.svg", &QuorvixColors::textSecondary};

const Entry& entryFor(const QString& direction)
{
    for (const Entry& e : kEntries)
        if (direction == QLatin1String(e.direction)) return e;
    return kUnknown;
}

// The asset's resource path: its name without the leading "res/".
QString resourcePath(const char* asset)
{
    return QStringLiteral(":/") + QString::fromLatin1(asset).mid(4);
}

QImage tinted(const Entry& entry, const QColor& color, int pixels)
{
    static QCache<QString, QImage> cache(64);
    const QString key = QStringLiteral("%1|%2|%3").arg(QLatin1String(entry.asset), color.name(QColor::HexArgb)).arg(pixels);
    if (const QImage* hit = cache.object(key)) return *hit;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(resourcePath(entry.asset));
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
        // The colour replaces the drawing's own colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    cache.insert(key, new QImage(image));
    return image;
}

}  // namespace

CallDirectionIcon::CallDirectionIcon(const QString& direction, qreal size, QWidget* parent)
    : QWidget(parent), direction_(direction), size_(size)
{
    setFixedSize(sizeHint());
}

QString CallDirectionIcon::assetFor(const QString& direction)
{
    return QString::fromLatin1(entryFor(direction).asset);
}

QuorvixColors::Slot CallDirectionIcon::colorSlotFor(const QString& direction)
{
    return entryFor(direction).slot;
}

void CallDirectionIcon::paint(QPainter& painter, const QRectF& box, const QString& direction, const QWidget* context)
{
    const Entry& entry = entryFor(direction);
    const QColor color = QuorvixColorsX::colors(context).*(entry.slot);
    const qreal side = std::min(box.width(), box.height());
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    const int pixels = std::max(1, static_cast<int>(std::lround(side * ratio)));
    const QRectF target(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, tinted(entry, color, pixels), QRectF(0, 0, pixels, pixels));
    painter.restore();
}

QSize CallDirectionIcon::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void CallDirectionIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), direction_, this);
}
