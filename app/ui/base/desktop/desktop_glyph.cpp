#include "ui/base/desktop/desktop_glyph.h"

#include "res/theme/web_menu_icon_view.h"

#include <QCache>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Glyph renders by what is drawn and its size in device pixels; only their
// coverage counts, the colour is laid on when drawing. Glyphs are painted
// again on every hover change and colour-transition frame, and parsing and
// rendering the SVG each time was the costly part.
QCache<QByteArray, QImage>& renderCache()
{
    static QCache<QByteArray, QImage> cache(128);
    return cache;
}

QByteArray renderKey(const QByteArray& source, QSize pixels, qreal dpr)
{
    return source + '|' + QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height()) + '|' +
           QByteArray::number(dpr);
}

// Returns the cached render for `key`, making it with `render` the first time.
QImage cachedRender(const QByteArray& key, const std::function<QImage()>& render)
{
    if (const QImage* cached = renderCache().object(key)) return *cached;
    const QImage image = render();
    renderCache().insert(key, new QImage(image));
    return image;
}

// Every drawn pixel takes the colour and keeps its own coverage.
QImage tinted(QImage image, const QColor& color)
{
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

} // namespace

DesktopGlyph DesktopGlyph::fromSvgElements(const QByteArray& elements)
{
    DesktopGlyph g;
    g.svg_ = QByteArrayLiteral(
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#000\" "
                 "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">") +
             elements + QByteArrayLiteral("</svg>");
    return g;
}

DesktopGlyph DesktopGlyph::fromSvgFile(const QString& path)
{
    DesktopGlyph g;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) g.svg_ = file.readAll();
    return g;
}

DesktopGlyph DesktopGlyph::fromIcon(const QIcon& icon)
{
    DesktopGlyph g;
    g.icon_ = icon;
    return g;
}

DesktopGlyph DesktopGlyph::close() { return fromSvgElements("<path d=\"M6.5 6.5l11 11M17.5 6.5l-11 11\"/>"); }
DesktopGlyph DesktopGlyph::refresh()
{
    return fromSvgElements("<path d=\"M19.5 12a7.5 7.5 0 1 1-2.2-5.3\"/><path d=\"M18.5 3.5v4h-4\"/>");
}
DesktopGlyph DesktopGlyph::filterList() { return fromSvgElements("<path d=\"M4 7h16M7 12h10M10 17h4\"/>"); }
DesktopGlyph DesktopGlyph::check() { return fromSvgElements("<path d=\"M5 12.5l4.5 4.5L19 7.5\"/>"); }
DesktopGlyph DesktopGlyph::back() { return fromSvgElements("<path d=\"M19 12H5M11 6l-6 6 6 6\"/>"); }
DesktopGlyph DesktopGlyph::add() { return fromSvgElements("<path d=\"M12 5v14M5 12h14\"/>"); }
DesktopGlyph DesktopGlyph::edit()
{
    return fromSvgElements("<path d=\"M4 20h4L19 9a2.1 2.1 0 0 0-4-4L4 16z\"/><path d=\"M13.5 6.5l4 4\"/>");
}
DesktopGlyph DesktopGlyph::remove()
{
    return fromSvgElements("<path d=\"M4 7h16M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12M9 7V4h6v3\"/>");
}
DesktopGlyph DesktopGlyph::search()
{
    return fromSvgElements("<circle cx=\"11\" cy=\"11\" r=\"7\"/><path d=\"M20 20l-4-4\"/>");
}
DesktopGlyph DesktopGlyph::message()
{
    return fromSvgElements("<path d=\"M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2z\"/>");
}
DesktopGlyph DesktopGlyph::call()
{
    return fromSvgElements(
        "<path d=\"M22 16.9v3a2 2 0 0 1-2.2 2 19.8 19.8 0 0 1-8.6-3.1 19.5 19.5 0 0 1-6-6A19.8 19.8 0 0 1 2.1 4.2 2 2 0 0 "
        "1 4.1 2h3a2 2 0 0 1 2 1.7c.1 1 .4 2 .7 2.9a2 2 0 0 1-.4 2.1L8.1 10a16 16 0 0 0 6 6l1.3-1.3a2 2 0 0 1 "
        "2.1-.4c.9.3 1.9.6 2.9.7a2 2 0 0 1 1.6 2z\"/>");
}
DesktopGlyph DesktopGlyph::person()
{
    return fromSvgElements("<circle cx=\"12\" cy=\"8\" r=\"4\"/><path d=\"M4 21c0-4 4-6 8-6s8 2 8 6\"/>");
}

void DesktopGlyph::paint(QPainter& painter, const QRectF& box, const QColor& color) const
{
    if (isNull() || box.isEmpty()) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px(static_cast<int>(std::ceil(box.width() * dpr)), static_cast<int>(std::ceil(box.height() * dpr)));
    const QByteArray source = svg_.isEmpty() ? "icon:" + QByteArray::number(icon_.cacheKey()) : svg_;
    const QImage coverage = cachedRender(renderKey(source, px, dpr), [&] {
        QImage image(px, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            if (!svg_.isEmpty()) {
                QSvgRenderer renderer(svg_);
                renderer.render(&ip, QRectF(QPointF(0, 0), QSizeF(px)));
            } else {
                icon_.paint(&ip, QRect(QPoint(0, 0), px));
            }
        }
        image.setDevicePixelRatio(dpr);
        return image;
    });
    painter.drawImage(box.topLeft(), tinted(coverage, color));
}

void DesktopGlyph::paintMenuIcon(QPainter& painter, WebMenuIcon icon, const QRectF& box, const QColor& color)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = static_cast<int>(std::round(std::min(box.width(), box.height())));
    if (size <= 0) return;
    const QByteArray key = renderKey("menu:" + QByteArray::number(static_cast<int>(icon)), QSize(size, size), dpr);
    const QImage coverage =
        cachedRender(key, [&] { return WebMenuIconView::render(icon, QColor(Qt::black), size, dpr); });
    painter.drawImage(QRectF(box.topLeft(), QSizeF(size, size)), tinted(coverage, color));
}
