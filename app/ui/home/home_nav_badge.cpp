#include "ui/home/home_nav_badge.h"

#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_ui.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QString HomeNavBadge::text(int count)
{
    if (count <= 0) return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

void HomeNavBadge::paint(QPainter& painter, const QPointF& center, int count, const Look& look)
{
    const QString label = text(count);
    if (label.isEmpty()) return;
    const QFont font = DesktopUI::font(look.fontSize, 700);
    const QFontMetricsF metrics(font);
    const qreal height = std::max(look.minWidth, metrics.height() + 2);
    const qreal width = std::max(look.minWidth, metrics.horizontalAdvance(label) + 10);
    const QRectF body(center.x() - width / 2, center.y() - height / 2, width, height);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ring = look.ringWidth;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.ring);
    painter.drawRoundedRect(body.adjusted(-ring, -ring, ring, ring), height / 2 + ring, height / 2 + ring);
    painter.setBrush(look.fill);
    painter.drawRoundedRect(body, height / 2, height / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(body, Qt::AlignCenter, label);
    painter.restore();
}

void HomeNavBadge::paintLock(QPainter& painter, const QPointF& center, qreal size, const QColor& color)
{
    static const DesktopGlyph lock = DesktopGlyph::fromSvgElements(
        "<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/><path d=\"M8 11V7a4 4 0 0 1 8 0v4\"/>");
    lock.paint(painter, QRectF(center.x() - size / 2, center.y() - size / 2, size, size), color);
}
