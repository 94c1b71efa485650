/*
 * Paints one fax row and works out where its buttons sit. The row's content comes from the rowOf
 * callback at each paint or button query, so the delegate keeps only the callback and the pulse
 * opacity. Painting works inwards from both edges: the icon takes the left, the buttons, date and
 * status pill take the right in that order, and the two lines of text get what remains.
 */
#include "ui/fax/fax_row_delegate.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/strings/strings_base.h"
#include "res/theme/quorvix_colors.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list/list_item_metrics.h"
#include "ui/base/list_view/row_text.h"
#include "ui/fax/fax_glyphs.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// n buttons with their gaps take 30n - 2 pixels: 28 for one, 58 for two.
constexpr int kButtonSize = 28;
constexpr int kActionGap = 2;
constexpr int kLeadingGap = 12;
constexpr int kDateGap = 10;
constexpr int kPillGap = 8;

QFont titleFont()
{
    return DesktopUI::font(13, 600);
}

QFont secondaryFont()
{
    return DesktopUI::font(12);
}

}  // namespace

FaxRowDelegate::FaxRowDelegate(RowOf rowOf, QObject* parent) : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
{
}

// kDateWidth is a minimum, so short dates share one column width; a longer text widens it, rounded
// up with 2 pixels to spare. Without a date the column takes no room.
int FaxRowDelegate::dateWidth(const FaxRow& row) const
{
    if (!row.date) return 0;
    const QFontMetricsF metrics(secondaryFont());
    return std::max(kDateWidth, static_cast<int>(std::ceil(metrics.horizontalAdvance(row.dateText))) + 2);
}

QList<RowButton> FaxRowDelegate::layoutButtons(const FaxRow& row, const QRect& rect) const
{
    const auto& s = *CustomLocalizationsDelegate::stringsBase;
    // QRect::right() is left + width - 1, so 1 is added to get the true edge.
    int right = rect.right() + 1 - kSidePadding;
    const int top = rect.top() + (rect.height() - kButtonSize) / 2;
    QList<RowButton> out;
    // Places the last action at the right edge and works leftwards; prepending restores the order
    // of row.actions. With two actions, the second starts 28 pixels left of the padded edge and
    // the first 58.
    for (auto it = row.actions.crbegin(); it != row.actions.crend(); ++it) {
        RowButton b;
        // FaxListTab casts this id back to the action when the button is clicked.
        b.id = static_cast<int>(*it);
        b.look = RowButton::Look::action;
        b.rect = QRect(right - kButtonSize, top, kButtonSize, kButtonSize);
        right -= kButtonSize + kActionGap;
        if (*it == FaxRow::Action::download) {
            b.menuIcon = WebMenuIcon::download;
            b.tooltip = s.downloadAction();
        } else {
            b.glyph = FaxGlyphs::resend();
            b.tooltip = s.resendFaxTitle();
        }
        out.prepend(b);
    }
    return out;
}

QList<RowButton> FaxRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    if (!index.isValid() || !rowOf_) return {};
    return layoutButtons(rowOf_(index.row()), rect);
}

// Leaves room for the buttons but does not draw them; their places come from buttons().
void FaxRowDelegate::paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                              const QWidget* view) const
{
    if (!rowOf_) return;
    const FaxRow row = rowOf_(index.row());
    const auto& c = QuorvixColorsX::colors(view);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const int slot = ListItemMetrics::leadingSize;
    const QRectF leading(rect.left() + kSidePadding, rect.top() + (rect.height() - slot) / 2.0, slot, slot);
    const QRectF icon(leading.center() - QPointF(10, 10), QSizeF(20, 20));
    switch (row.leading) {
    case FaxRow::Leading::received:
    case FaxRow::Leading::delivered: FaxGlyphs::fax().paint(p, icon, c.primary); break;
    case FaxRow::Leading::noStatus:
    case FaxRow::Leading::failed: FaxGlyphs::warning().paint(p, icon, c.warning); break;
    case FaxRow::Leading::inProgress:
        // The opacity is confined to this icon; without the restore, the texts would fade with it.
        p.save();
        p.setOpacity(pulse_);
        FaxGlyphs::inProgress().paint(p, icon, c.primary);
        p.restore();
        break;
    case FaxRow::Leading::none: break;
    }

    // Reserves actionSlots even when a row has fewer buttons, which keeps the dates of such rows
    // in line. With 2 slots and one button, 2 * 30 - 2 + 10 = 68 pixels are set aside.
    const int room = std::max(row.actionSlots, static_cast<int>(row.actions.size()));
    int right = rect.right() + 1 - kSidePadding;
    if (room > 0) right -= room * (kButtonSize + kActionGap) - kActionGap + kDateGap;
    const qreal middle = rect.top() + rect.height() / 2.0;
    const int width = dateWidth(row);
    if (width > 0) {
        const QRectF dateBox(right - width, rect.top(), width, rect.height());
        RowText::paintElided(p, dateBox, row.dateText, secondaryFont(), c.textSecondary, Qt::AlignRight);
        right -= width;
    }
    if (row.pill) {
        right -= kPillGap;
        // The pill's width is known only from the call that draws it, so it must come before the
        // text boxes are sized.
        right -= static_cast<int>(std::ceil(FaxRows::faxStatusPill(p, right, middle, *row.pill, view)));
    }

    const int textLeft = static_cast<int>(leading.right()) + kLeadingGap;
    const int textRight = right - kPillGap;
    const qreal lineHeight = 18;
    // The title spans middle - 19 to middle - 1 and the subtitle middle + 1 to middle + 19. In a
    // narrow row the width stops at 0 instead of going negative.
    const QRectF titleBox(textLeft, middle - lineHeight - 1, std::max(0, textRight - textLeft), lineHeight);
    const QRectF subtitleBox(textLeft, middle + 1, std::max(0, textRight - textLeft), lineHeight);
    RowText::paintHighlighted(p, titleBox, row.title, row.searchText, titleFont(), c.textPrimary, c.warning);
    RowText::paintElided(p, subtitleBox, row.subtitle, secondaryFont(), c.textSecondary);
}
