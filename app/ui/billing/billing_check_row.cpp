/*
 * Paints a check box with lines of text beside it, and leaves clicks and the checked state to
 * QAbstractButton. The text comes from a callback that the size hint and each paint call again, so
 * a new language shows without anyone setting text. The size hint and the paint must agree on 18
 * px per line.
 */
#include "ui/billing/billing_check_row.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

BillingCheckRow::BillingCheckRow(std::function<QStringList()> lines, QWidget* parent)
    : QAbstractButton(parent), lines_(std::move(lines))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback runs already here, so it must be callable at construction.
    setAccessibleName(lines_().join(QLatin1Char(' ')));
}

QSize BillingCheckRow::sizeHint() const
{
    // No lines still get the height of one: 20 + 18 = 38; two give 56.
    const int count = std::max<qsizetype>(1, lines_().size());
    return {240, 20 + 18 * count};
}

void BillingCheckRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Unlike the painted text, the accessible name is stored, so it has to be built again.
        setAccessibleName(lines_().join(QLatin1Char(' ')));
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void BillingCheckRow::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(2, (height() - 18) / 2.0, 18, 18);
    p.setPen(QPen(c.primary, 2));
    p.setBrush(isChecked() ? QBrush(c.primary) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    if (isChecked()) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF a(box.left() + 5, box.center().y()), b(box.left() + 8, box.center().y() + 3),
            d(box.right() - 4, box.top() + 5);
        p.drawPolyline(QPolygonF({a, b, d}));
    }
    p.setFont(DesktopUI::font(14));
    p.setPen(c.textPrimary);
    const QStringList lines = lines_();
    const qreal lineHeight = 18;
    // Centres the block: two lines in a row 56 high start at (56 - 36) / 2 = 10.
    qreal y = (height() - lineHeight * lines.size()) / 2.0;
    for (const QString& line : lines) {
        p.drawText(QRectF(box.right() + 12, y, width() - box.right() - 12, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   line);
        y += lineHeight;
    }
    p.setPen(QPen(c.divider, 0.5));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
