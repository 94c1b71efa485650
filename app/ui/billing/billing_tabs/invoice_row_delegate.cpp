/*
 * Places and paints one invoice row, with its texts in two lines around the row's vertical middle.
 * `buttons` gives the clickable areas and `paintRow` draws the content; each looks up the invoice
 * anew and computes positions from the same row rectangle. Both ask `payable`, so the pill is
 * drawn exactly when its click area exists. The pay button carries no glyph of its own, since its
 * visible pill comes from `paintRow`.
 */
#include "ui/billing/billing_tabs/invoice_row_delegate.h"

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

QString dueLine(const InvoiceModel& invoice)
{
    return strings().dueDate() + QLatin1Char(' ') + BillingRows::date(invoice.date_due);
}

}  // namespace

QList<RowButton> InvoiceRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    const InvoiceModel* invoice = rowOf_ ? rowOf_(index.row()) : nullptr;
    // Without a lookup function or an invoice for this row there is nothing to click, and
    // `paintRow` likewise draws nothing.
    if (!invoice) return {};
    // `QRect::right()` is the last pixel inside, hence the + 1: a row from 0, 600 wide, gives 600
    // - 16 = 584.
    const qreal right = rect.right() + 1 - kPadding;
    const qreal bottomLine = rect.top() + rect.height() / 2.0 + 1;
    QList<RowButton> out;
    const RowButton download = downloadButton(QRectF(right - kButton, bottomLine, kButton, kButton));
    if (payable(*invoice)) {
        RowButton pay;
        pay.id = static_cast<int>(BillingRowButton::pay);
        // Must agree with the pill rectangle in `paintRow`. In a row 600 x 68 at 0, 0 the download
        // button starts at 556, so the pill area starts at 556 - 8 - 100 = 448, and at 35 + 2 = 37
        // from the top.
        pay.rect = QRectF(download.rect.left() - 8 - kPillWidth, bottomLine + (kButton - kPillHeight) / 2.0,
                          kPillWidth, kPillHeight)
                       .toRect();
        pay.tooltip = strings().payNow();
        out << pay;
    }
    out << download;
    return out;
}

void InvoiceRowDelegate::paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                                  const QWidget* view) const
{
    const InvoiceModel* invoice = rowOf_ ? rowOf_(index.row()) : nullptr;
    if (!invoice) return;
    const auto& c = QuorvixColorsX::colors(view);
    p.setRenderHint(QPainter::Antialiasing);
    paintLeadingIcon(p, rect, c.primary);

    const QString due = dueLine(*invoice);
    const qreal width = rightWidth({due});
    const qreal right = rect.right() + 1 - kPadding;
    const qreal middle = rect.top() + rect.height() / 2.0;
    const qreal left = rect.left() + kPadding + kIcon + 12;
    // The left texts get what the right column leaves: 584 - 150 - 12 - 56 = 366 in a row 600
    // wide. A very narrow row gives 0 instead of a negative width.
    const qreal textWidth = std::max<qreal>(0, right - width - 12 - left);
    RowText::paintElided(p, QRectF(left, middle - 21, textWidth, 20), BillingRows::invoiceTitle(invoice->number),
                         titleFont(), c.textPrimary);
    RowText::paintElided(p, QRectF(left, middle + 1, textWidth, 20), BillingRows::amount(invoice->total), bodyFont(),
                         c.textSecondary);
    RowText::paintElided(p, QRectF(right - width, middle - 21, width, 20), due, bodyFont(), c.textSecondary,
                         Qt::AlignRight);

    // Ends 8 before the download button, so a right-aligned status never runs under it.
    const QRectF lower(right - kButton - 8 - width, middle + 1, width, kButton);
    if (payable(*invoice)) {
        const QRectF pill(right - kButton - 8 - kPillWidth, middle + 1 + (kButton - kPillHeight) / 2.0, kPillWidth,
                          kPillHeight);
        paintPill(p, pill, c.primary, BillingViewParts::dollarGlyph(), strings().payNow());
    } else {
        // An open invoice gets here when the `payable` rule turns it down; `invoiceStatus` is
        // empty for it, so the pending word is used instead.
        const QString status = invoice->status == InvoiceStatus::OPEN ? strings().pending()
                                                                       : BillingRows::invoiceStatus(invoice->status);
        RowText::paintElided(p, lower, status, DesktopUI::font(12, 600), c.textHeading, Qt::AlignRight);
    }
}
