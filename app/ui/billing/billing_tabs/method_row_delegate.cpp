/*
 * Places and paints one stored payment method: a badge on the left, a block of text lines beside
 * it and a menu button on the right. `paintRow` centres the block vertically, with its height
 * depending on whether the recurrent pill is shown. `buttons` computes the menu area from the same
 * row rectangle, and the text width in `paintRow` leaves that area free. Both do nothing when the
 * row has no method.
 */
#include "ui/billing/billing_tabs/method_row_delegate.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list_view/row_text.h"
#include "ui/billing/billing_tabs/billing_rows.h"
#include "ui/billing/billing_view_parts.h"
#include "utils/calendar.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace BillingRows;

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

QList<RowButton> MethodRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    if (!rowOf_ || !rowOf_(index.row())) return {};
    RowButton menu;
    menu.id = static_cast<int>(BillingRowButton::menu);
    // Centred in height: in a row 600 x 80 at 0, 0 the button starts at 556, 26.
    menu.rect = QRect(rect.right() + 1 - kPadding - kButton, rect.top() + (rect.height() - kButton) / 2, kButton,
                      kButton);
    menu.glyph = BillingViewParts::moreVerticalGlyph();
    return {menu};
}

void MethodRowDelegate::paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                                 const QWidget* view) const
{
    const PaymentMethodModel* method = rowOf_ ? rowOf_(index.row()) : nullptr;
    if (!method) return;
    const auto& c = QuorvixColorsX::colors(view);
    p.setRenderHint(QPainter::Antialiasing);
    // The badge in the leading slot: a card 44 x 22, the bank a 30 circle.
    const qreal slotLeft = rect.left() + kPadding;
    const qreal middle = rect.top() + rect.height() / 2.0;
    const bool bank = method->type == PaymentMethodType::ACH;
    // Both shapes are centred in a slot 44 wide: the circle has 7 on each side (7 + 30 + 7), so
    // the texts start at the same place for banks and cards.
    const QRectF badge = bank ? QRectF(slotLeft + 7, middle - 15, 30, 30) : QRectF(slotLeft, middle - 11, 44, 22);
    BillingViewParts::paintBadge(p, badge, *method, 4, true);

    const qreal left = slotLeft + 44 + 14;
    const qreal right = rect.right() + 1 - kPadding - kButton - 10;
    const qreal width = std::max<qreal>(0, right - left);
    const bool pill = method->isRecurrent;
    // The two lines take 39, and the pill adds 28: 3 of gap, 24 of pill and 1 below. In a row 80
    // high the block therefore starts at 20.5 without the pill and at 6.5 with it.
    const qreal block = 20 + 19 + (pill ? 28 : 0);
    const qreal top = middle - block / 2.0;
    RowText::paintElided(p, QRectF(left, top, width, 20), QStringLiteral("**** ") + method->last_digits, titleFont(),
                         c.textHeading);
    RowText::paintElided(p, QRectF(left, top + 20, width, 19),
                         method->first_name + QLatin1Char(' ') + method->last_name, bodyFont(), c.textPrimary);
    if (pill) {
        QColor fill = c.highlight;
        fill.setAlphaF(0.5);
        // 100 wide, wider when the word needs it.
        const qreal pillWidth = std::max<qreal>(
            kPillWidth, std::ceil(QFontMetricsF(DesktopUI::font(11.5, 700)).horizontalAdvance(strings().recurrent())) + 34);
        paintPill(p, QRectF(left, top + 42, pillWidth, kPillHeight), fill, BillingViewParts::renewGlyph(),
                  strings().recurrent());
    }
}
