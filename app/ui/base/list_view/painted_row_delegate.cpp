#include "ui/base/list_view/painted_row_delegate.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/kit_font.h"
#include "ui/base/list_view/row_list_view.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// A labelled outlined button: 10 px inside on both ends, the 14-px icon, a
// 6-px gap, then the label.
constexpr int kLabelPadding = 10;
constexpr int kLabelIcon = 14;
constexpr int kLabelGap = 6;

QFont labelFont()
{
    return KitFont::font(12.5, 600);
}

}  // namespace

PaintedRowDelegate::PaintedRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int PaintedRowDelegate::labelledButtonWidth(const QString& label)
{
    const QFontMetrics metrics(labelFont());
    // Two pixels more for the outline's half pixels and rounding.
    return kLabelPadding + kLabelIcon + kLabelGap + metrics.horizontalAdvance(label) + kLabelPadding + 2;
}

QList<RowButton> PaintedRowDelegate::buttons(const QModelIndex&, const QRect&, const QWidget*) const
{
    return {};
}

QSize PaintedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight()};
}

QColor PaintedRowDelegate::rowBackground(const RowState& state, bool clickable, const QWidget* context)
{
    const auto& c = QuorvixColorsX::colors(context);
    if (!clickable || state.hoveredButton >= 0 || state.pressedButton >= 0) return Qt::transparent;
    if (state.pressed) return c.primaryTint;
    if (state.hovered) return DesktopUI::alpha(c.border, 45);
    return Qt::transparent;
}

void PaintedRowDelegate::paintButton(QPainter& p, const RowButton& button, bool hovered, const QWidget* context)
{
    const auto& c = QuorvixColorsX::colors(context);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = button.enabled && hovered;
    QRectF box(button.rect);
    QColor fg;
    qreal iconSize = 15;
    if (button.look == RowButton::Look::recording) {
        box.adjust(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(DesktopUI::alpha(c.primary, 25), 1));
        p.setBrush(active ? DesktopUI::blend(DesktopUI::alpha(c.primary, 8), c.cardBackground) : c.cardBackground);
        p.drawRoundedRect(box, 9, 9);
        fg = button.enabled ? c.primary : c.textDisabled;
        iconSize = 14;
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(active ? DesktopUI::alpha(c.primary, 8) : QColor(Qt::transparent));
        p.drawRoundedRect(box, 8, 8);
        fg = !button.enabled ? c.textDisabled : (active ? c.primary : c.textTertiary);
    }
    if (!button.label.isEmpty()) {
        const QRectF iconBox(box.left() + kLabelPadding, box.center().y() - kLabelIcon / 2.0, kLabelIcon, kLabelIcon);
        if (button.menuIcon) DesktopGlyph::paintMenuIcon(p, *button.menuIcon, iconBox, fg);
        else button.glyph.paint(p, iconBox.adjusted(-0.5, -0.5, 0.5, 0.5), fg);
        const QRectF textBox(iconBox.right() + kLabelGap, box.top(),
                             std::max<qreal>(0, box.right() - kLabelPadding - iconBox.right() - kLabelGap),
                             box.height());
        p.setFont(labelFont());
        p.setPen(fg);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(labelFont()).elidedText(button.label, Qt::ElideRight, int(textBox.width())));
        p.restore();
        return;
    }
    const QRectF iconBox(box.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize));
    if (button.menuIcon) DesktopGlyph::paintMenuIcon(p, *button.menuIcon, iconBox, fg);
    else button.glyph.paint(p, iconBox.adjusted(-0.5, -0.5, 0.5, 0.5), fg);
    p.restore();
}

void PaintedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* view = option.widget;
    RowState state;
    if (const auto* list = qobject_cast<const RowListView*>(view)) state = list->rowState(index.row());

    QPainter& p = *painter;
    p.save();
    const QRect rect = option.rect;
    const QColor background = rowBackground(state, rowIsClickable(), view);
    if (background.alpha() > 0) p.fillRect(rect, background);

    paintRow(p, rect, index, state, view);

    for (const RowButton& button : buttons(index, rect, view))
        paintButton(p, button, state.hoveredButton == button.id, view);

    const int inset = dividerInset();
    p.fillRect(QRectF(rect.left() + inset, rect.bottom() + 0.5, std::max(0, rect.width() - inset), 0.5),
               QuorvixColorsX::colors(view).divider);
    p.restore();
}
