/*
 * Turns billing models' numbers, statuses and dates into display text and draws the parts that
 * invoice, payment and method rows have in common. The text functions keep no state and read the
 * localized words through `strings()` at each call. The row delegates call these helpers from
 * `paintRow` and `buttons`, so fonts, paddings and pill shape stay equal across the lists.
 * `BillingRowButton` ids set here come back to the tab when a button is clicked.
 */
#include "ui/billing/billing_tabs/billing_rows.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/list_view/row_text.h"
#include "ui/billing/billing_view_parts.h"
#include "utils/calendar.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Dereferences `stringsBase` at each call, so it must be set before a row is painted.
const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

}  // namespace

namespace BillingRows {

QString invoiceTitle(const QString& number)
{
    return strings().invShort() + QStringLiteral(" - ") + number;
}

QString amount(double value)
{
    return QStringLiteral("$ ") + BillingViewParts::amountText(value);
}

QString invoiceStatus(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::OPEN: return {};
    case InvoiceStatus::PAID: return strings().paid();
    case InvoiceStatus::CANCELED: return strings().canceled();
    }
    return {};
}

QString paymentStatus(PaymentMadeStatus status)
{
    switch (status) {
    case PaymentMadeStatus::SUCCESSFUL: return strings().successful();
    case PaymentMadeStatus::REJECTED: return strings().rejected();
    case PaymentMadeStatus::PENDING: return strings().pending();
    case PaymentMadeStatus::CANCELED: return strings().canceled();
    case PaymentMadeStatus::NONE: return {};
    }
    return {};
}

QString methodKind(PaymentMethodType type)
{
    switch (type) {
    case PaymentMethodType::CREDIT_CARD: return strings().creditCard();
    case PaymentMethodType::AMERICAN_EXPRESS: return QStringLiteral("American Express");
    // Bank and unset methods give an empty text, which the payment row takes as a sign to skip its
    // kind line.
    case PaymentMethodType::ACH:
    case PaymentMethodType::NONE: return {};
    }
    return {};
}

QString date(const QDateTime& date)
{
    return Calendar::showInFormat(QStringLiteral("MMM dd, yyyy"), date);
}

QFont titleFont()
{
    return DesktopUI::font(13, 600);
}

QFont bodyFont()
{
    return DesktopUI::font(12);
}

qreal rightWidth(const QStringList& texts)
{
    const QFontMetricsF metrics(bodyFont());
    qreal width = 150;
    // Rounding up and adding 2 keeps a text from being elided by a fraction of a pixel: 170.3
    // gives 173, while 120 gives 122 and the column stays at 150.
    for (const QString& text : texts) width = std::max(width, std::ceil(metrics.horizontalAdvance(text)) + 2);
    return width;
}

void paintPill(QPainter& p, const QRectF& box, const QColor& fill, const DesktopGlyph& glyph, const QString& text)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    glyph.paint(p, QRectF(box.left() + 7, box.center().y() - 8, 16, 16), Qt::white);
    // The text begins 26 from the left, past the glyph that ends at 23, and stops 4 before the
    // right edge, so a pill 100 wide leaves 70 for it.
    RowText::paintElided(p, box.adjusted(26, 0, -4, 0), text, DesktopUI::font(11.5, 700), Qt::white);
    p.restore();
}

RowButton downloadButton(const QRectF& at)
{
    RowButton b;
    b.id = static_cast<int>(BillingRowButton::download);
    b.rect = at.toRect();
    b.look = RowButton::Look::recording;
    b.glyph = BillingViewParts::downloadGlyph();
    b.tooltip = strings().downloading();
    return b;
}

void paintLeadingIcon(QPainter& p, const QRect& rect, const QColor& color)
{
    const QRectF icon(rect.left() + kPadding, rect.top() + (rect.height() - kIcon) / 2.0, kIcon, kIcon);
    BillingViewParts::documentGlyph().paint(p, icon, color);
}

}  // namespace BillingRows
