/*
 * Places and paints one payment row, with up to three lines on the left and the paid date and
 * status on the right. `paintRow` measures the right column first, because the left texts and the
 * card glyph must fit in what remains. `buttons` puts the download button near the bottom right,
 * computed from the same row rectangle. A row without a payment gets neither content nor button.
 */
#include "ui/billing/billing_tabs/payment_row_delegate.h"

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

QList<RowButton> PaymentRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    if (!rowOf_ || !rowOf_(index.row())) return {};
    const qreal right = rect.right() + 1 - kPadding;
    // Measured from the bottom edge: in a row 80 high the button starts at 80 - 8 - 28 = 44.
    return {downloadButton(QRectF(right - kButton, rect.top() + rect.height() - 8 - kButton, kButton, kButton))};
}

void PaymentRowDelegate::paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                                  const QWidget* view) const
{
    const PaymentMadeModel* payment = rowOf_ ? rowOf_(index.row()) : nullptr;
    if (!payment) return;
    const auto& c = QuorvixColorsX::colors(view);
    p.setRenderHint(QPainter::Antialiasing);
    paintLeadingIcon(p, rect, c.primary);

    // A payment whose invoice has no paid date shows an empty text there; the column keeps its
    // minimum width of 150.
    const QString paid = payment->invoice.date_paid ? BillingRows::date(*payment->invoice.date_paid) : QString();
    const QString status = BillingRows::paymentStatus(payment->status);
    const qreal width = rightWidth({paid, status});
    const qreal right = rect.right() + 1 - kPadding;
    const qreal left = rect.left() + kPadding + kIcon + 12;
    const qreal textWidth = std::max<qreal>(0, right - width - 12 - left);
    // The left lines start at 8, 29 and 50 from the row's top, each 20 high, so the last ends at
    // 70 of 80.
    const qreal top = rect.top() + 8;
    RowText::paintElided(p, QRectF(left, top, textWidth, 20), BillingRows::invoiceTitle(payment->invoice.number),
                         titleFont(), c.textPrimary);
    RowText::paintElided(p, QRectF(left, top + 21, textWidth, 20), BillingRows::amount(payment->amount), bodyFont(),
                         c.textSecondary);
    const QString kind = BillingRows::methodKind(payment->payment_method.type);
    // Bank and unset methods have no kind text, and the third line stays blank.
    if (!kind.isEmpty()) {
        const QFontMetricsF metrics(bodyFont());
        // Limited to the left column, so a long kind is elided there and does not reach the right
        // column.
        const qreal kindWidth = std::min<qreal>(textWidth, std::ceil(metrics.horizontalAdvance(kind)) + 1);
        RowText::paintElided(p, QRectF(left, top + 42, kindWidth, 20), kind, bodyFont(), c.textSecondary);
        // The glyph needs 22 after the word: 4 of gap and 18 of width. A kind 67 wide needs 89, so
        // it gets the glyph in a column of 366 but not in one of 80.
        if (payment->payment_method.type == PaymentMethodType::CREDIT_CARD && kindWidth + 22 <= textWidth)
            BillingViewParts::creditCardGlyph().paint(p, QRectF(left + kindWidth + 4, top + 43, 18, 18),
                                                      c.textSecondary);
    }
    RowText::paintElided(p, QRectF(right - width, top, width, 20), paid, bodyFont(), c.textSecondary, Qt::AlignRight);
    RowText::paintElided(p, QRectF(right - width, top + 21, width, 20), status, DesktopUI::font(12, 600),
                         c.textHeading, Qt::AlignRight);
}
