#include "res/theme/web_menu_icon_view.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

WebMenuIconView::WebMenuIconView(WebMenuIcon icon, const QColor& color, int size, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(color), size_(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void WebMenuIconView::setIcon(WebMenuIcon icon)
{
    icon_ = icon;
    update();
}

void WebMenuIconView::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QImage WebMenuIconView::render(WebMenuIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(WebMenuIcons::svgDocument(icon));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void WebMenuIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), render(icon_, color_, size_, devicePixelRatioF()));
}
