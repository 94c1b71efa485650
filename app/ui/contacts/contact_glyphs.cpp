#include "ui/contacts/contact_glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace ContactGlyphs {

namespace {

QPixmap canvas(int size, qreal& dpr)
{
    dpr = qMax<qreal>(2.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon icon(const DesktopGlyph& glyph, const QColor& color, int size)
{
    qreal dpr = 1;
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    glyph.paint(p, QRectF(0, 0, size, size), color);
    p.end();
    return QIcon(pixmap);
}

QIcon menuIcon(WebMenuIcon glyph, const QColor& color, int size)
{
    qreal dpr = 1;
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    DesktopGlyph::paintMenuIcon(p, glyph, QRectF(0, 0, size, size), color);
    p.end();
    return QIcon(pixmap);
}

DesktopGlyph mail()
{
    return DesktopGlyph::fromSvgElements(
        QByteArrayLiteral("<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><path d=\"M3 7l9 6 9-6\"/>"));
}

DesktopGlyph block()
{
    return DesktopGlyph::fromSvgElements(
        QByteArrayLiteral("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M5.7 5.7l12.6 12.6\"/>"));
}

DesktopGlyph moreVertical()
{
    return DesktopGlyph::fromSvgElements(QByteArrayLiteral(
        "<circle cx=\"12\" cy=\"5\" r=\"1\"/><circle cx=\"12\" cy=\"12\" r=\"1\"/><circle cx=\"12\" cy=\"19\" r=\"1\"/>"));
}

DesktopGlyph personAdd()
{
    return DesktopGlyph::fromSvgElements(QByteArrayLiteral(
        "<circle cx=\"9\" cy=\"8\" r=\"4\"/><path d=\"M2 21v-1a6 6 0 0 1 6-6h2a6 6 0 0 1 6 6v1\"/>"
        "<path d=\"M19 8v6M16 11h6\"/>"));
}

}  // namespace ContactGlyphs
