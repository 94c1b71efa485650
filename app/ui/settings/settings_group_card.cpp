/*
 * Stacks entries in a column without gaps and paints the card and its dividers behind them. The
 * divider positions are read from the entries at paint time, so hiding a row needs a repaint but
 * no bookkeeping.
 */
#include "ui/settings/settings_group_card.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kDividerIndent = 58;

} // namespace

SettingsGroupCard::SettingsGroupCard(QWidget* parent) : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    // One pixel on each side keeps the entries off the border.
    column_->setContentsMargins(1, 1, 1, 1);
    column_->setSpacing(0);
}

void SettingsGroupCard::addEntry(QWidget* entry)
{
    column_->addWidget(entry);
}

void SettingsGroupCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    p.fillPath(path, c.cardBackground);
    p.setPen(QPen(c.border, 1));
    p.drawPath(path);
    QPen line(c.divider, 0.5);
    p.setPen(line);
    bool first = true;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* w = column_->itemAt(i)->widget();
        // Hidden entries are passed over, so the first visible one has no line above it.
        if (!w || w->isHidden()) continue;
        if (!first) p.drawLine(QPointF(kDividerIndent, w->y()), QPointF(width() - 1, w->y()));
        first = false;
    }
}
