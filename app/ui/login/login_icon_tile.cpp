/*
 * Paints a fixed-size tile in three layers: the fill or gradient, the optional border, then the
 * icon on top. Mouse events pass through to the widget beneath.
 */
#include "ui/login/login_icon_tile.h"

#include "ui/login/login_palette.h"
#include "ui/login/login_svg.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

LoginIconTile::LoginIconTile(const Look& look, QWidget* parent) : QWidget(parent), look_(look)
{
    setFixedSize(look_.size, look_.size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginIconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a 1-wide border line inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, look_.radius, look_.radius);
    if (look_.fill) {
        p.fillPath(path, *look_.fill);
    } else {
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, LoginPalette::brandStart());
        gradient.setColorAt(1, LoginPalette::brandEnd());
        p.fillPath(path, gradient);
    }
    if (look_.border) {
        p.setPen(QPen(*look_.border, 1));
        p.drawPath(path);
    }
    // Centres the icon; dividing by 2.0 keeps halves, so a tile of 37 with an icon of 20 gives
    // 8.5.
    const qreal offset = (look_.size - look_.iconSize) / 2.0;
    LoginSvg::paint(p, look_.icon, QRectF(offset, offset, look_.iconSize, look_.iconSize), Qt::white);
}
