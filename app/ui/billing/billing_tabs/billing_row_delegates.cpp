/*
 * Paints the rows of the invoice, payment and method lists and places their buttons. Both jobs
 * start from the row number: rowOf_ gives the model, and without one nothing is painted and no
 * button is offered. buttons() and paintRow() compute their positions separately, so the constants
 * and offsets they share must change together; the pay pill, for one, is painted in paintRow() but
 * clicked through a rect from buttons(). BillingRows turns the models' values into the words
 * shown, where an empty text means there is nothing to say.
 */
#include "ui/billing/billing_tabs/billing_row_delegates.h"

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

// Sizes in pixels: kPadding is the space at both ends of a row, kIcon and kButton are the sides of
// squares. The pay pill's painted box and its click area both use the pill sizes, so a change here
// keeps them matched.
constexpr int kPadding = 16;
constexpr int kIcon = 28;
constexpr int kButton = 28;
constexpr int kPillWidth = 100;
constexpr int kPillHeight = 24;

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

QFont titleFont()
{
    return DesktopUI::font(13, 600);
}

QFont bodyFont()
{
    return DesktopUI::font(12);
}

// The width of the right column: the widest of its texts, at least 150.
qreal rightWidth(const QStringList& texts)
{
    // Widths are rounded up with 2 to spare, so that a text that just fits is not elided: 163.2
    // gives 164 + 2 = 166, while short or empty texts leave 150.
    const QFontMetricsF metrics(bodyFont());
    qreal width = 150;
    for (const QString& text : texts) width = std::max(width, std::ceil(metrics.horizontalAdvance(text)) + 2);
    return width;
}

// Saves and restores the painter, so its pen and brush do not leak into what the row paints next.
// The icon spans 7 to 23 from the left edge, and the text runs from 26 to 4 before the right edge:
// a pill 100 wide leaves 70 for its word.
void paintPill(QPainter& p, const QRectF& box, const QColor& fill, const DesktopGlyph& glyph, const QString& text)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    glyph.paint(p, QRectF(box.left() + 7, box.center().y() - 8, 16, 16), Qt::white);
    RowText::paintElided(p, box.adjusted(26, 0, -4, 0), text, DesktopUI::font(11.5, 700), Qt::white);
    p.restore();
}

RowButton downloadButton(const QRectF& at)
{
    RowButton b;
    b.id = static_cast<int>(BillingRowButton::download);
    // Rounds to whole pixels, as the box can start on a half pixel when the row height is odd.
    b.rect = at.toRect();
    b.look = RowButton::Look::recording;
    b.glyph = BillingViewParts::downloadGlyph();
    b.tooltip = strings().downloading();
    return b;
}

void paintLeadingIcon(QPainter& p, const QRect& rect, const QColor& color)
{
    // Centred in the row's height: in a row 70 high the icon starts (70 - 28) / 2 = 21 below the
    // top.
    const QRectF icon(rect.left() + kPadding, rect.top() + (rect.height() - kIcon) / 2.0, kIcon, kIcon);
    BillingViewParts::documentGlyph().paint(p, icon, color);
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
    // No word for an open invoice: its row shows the pay pill in that place.
    case InvoiceStatus::OPEN: return {};
    case InvoiceStatus::PAID: return strings().paid();
    case InvoiceStatus::CANCELED: return strings().canceled();
    }
    // Reached just by a value outside the enum's listed ones. With no default case, a compiler can
    // warn when a new status is not handled.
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
    // The empty text makes PaymentRowDelegate::paintRow() leave out the line of the method.
    case PaymentMethodType::ACH:
    case PaymentMethodType::NONE: return {};
    }
    return {};
}

QString date(const QDateTime& date)
{
    return Calendar::showInFormat(QStringLiteral("MMM dd, yyyy"), date);
}

}  // namespace BillingRows

// ---- invoices

InvoiceRowDelegate::InvoiceRowDelegate(RowOf rowOf, QObject* parent)
    : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
{
}

namespace {

QString dueLine(const InvoiceModel& invoice)
{
    return strings().dueDate() + QLatin1Char(' ') + BillingRows::date(invoice.date_due);
}

}  // namespace

QList<RowButton> InvoiceRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    // rowOf_ may be an empty function, and calling that would throw, so it is tested before the
    // call; a null model is handled next.
    const InvoiceModel* invoice = rowOf_ ? rowOf_(index.row()) : nullptr;
    if (!invoice) return {};
    // QRect::right() is one less than the true edge, hence the + 1: a row at 0 that is 400 wide
    // gives 399 + 1 - 16 = 384.
    const qreal right = rect.right() + 1 - kPadding;
    const qreal bottomLine = rect.top() + rect.height() / 2.0 + 1;
    QList<RowButton> out;
    const RowButton download = downloadButton(QRectF(right - kButton, bottomLine, kButton, kButton));
    if (invoice->status == InvoiceStatus::OPEN) {
        // Sets neither glyph nor look, since paintRow() draws the pill itself; this button adds
        // the click area and the tooltip.
        RowButton pay;
        pay.id = static_cast<int>(BillingRowButton::pay);
        // Must lie over the pill that paintRow() draws. With right at 384 the download button
        // starts at 356 and this rect at 356 - 8 - 100 = 248, the same as right - kButton - 8 -
        // kPillWidth there. The pill is 4 lower than the button, so it moves down by 2 to share
        // its centre.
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
    // The title and the amount get what the right column leaves, 12 apart from it. With right at
    // 384, a column of 150 and left at 56 that is 166; in a narrow row it stops at 0 instead of
    // going negative.
    const qreal textWidth = std::max<qreal>(0, right - width - 12 - left);
    RowText::paintElided(p, QRectF(left, middle - 21, textWidth, 20), BillingRows::invoiceTitle(invoice->number),
                         titleFont(), c.textPrimary);
    RowText::paintElided(p, QRectF(left, middle + 1, textWidth, 20), BillingRows::amount(invoice->total), bodyFont(),
                         c.textSecondary);
    RowText::paintElided(p, QRectF(right - width, middle - 21, width, 20), due, bodyFont(), c.textSecondary,
                         Qt::AlignRight);

    // Ends 8 before the download button and is as high as it, so the status stays clear of the
    // button.
    const QRectF lower(right - kButton - 8 - width, middle + 1, width, kButton);
    // The same test as in buttons(). If one changed alone, a pill could show without a click area,
    // or the area without a pill.
    if (invoice->status == InvoiceStatus::OPEN) {
        const QRectF pill(right - kButton - 8 - kPillWidth, middle + 1 + (kButton - kPillHeight) / 2.0, kPillWidth,
                          kPillHeight);
        paintPill(p, pill, c.primary, BillingViewParts::dollarGlyph(), strings().payNow());
    } else {
        RowText::paintElided(p, lower, BillingRows::invoiceStatus(invoice->status), DesktopUI::font(12, 600),
                             c.textHeading, Qt::AlignRight);
    }
}

// ---- payments

PaymentRowDelegate::PaymentRowDelegate(RowOf rowOf, QObject* parent)
    : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
{
}

QList<RowButton> PaymentRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    if (!rowOf_ || !rowOf_(index.row())) return {};
    const qreal right = rect.right() + 1 - kPadding;
    // The download button stands 8 above the row's lower edge, whatever the payment's status, not
    // at the middle as in an invoice row.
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

    // An invoice without a paid date leaves this text empty, and the status keeps its place on the
    // second line.
    const QString paid = payment->invoice.date_paid ? BillingRows::date(*payment->invoice.date_paid) : QString();
    const QString status = BillingRows::paymentStatus(payment->status);
    // Date and status share one column, so both are measured before the left texts get their
    // width.
    const qreal width = rightWidth({paid, status});
    const qreal right = rect.right() + 1 - kPadding;
    const qreal left = rect.left() + kPadding + kIcon + 12;
    const qreal textWidth = std::max<qreal>(0, right - width - 12 - left);
    // The left lines start 21 apart from here, so the third, 20 high, ends 8 + 42 + 20 = 70 below
    // the row's top.
    const qreal top = rect.top() + 8;
    RowText::paintElided(p, QRectF(left, top, textWidth, 20), BillingRows::invoiceTitle(payment->invoice.number),
                         titleFont(), c.textPrimary);
    RowText::paintElided(p, QRectF(left, top + 21, textWidth, 20), BillingRows::amount(payment->amount), bodyFont(),
                         c.textSecondary);
    const QString kind = BillingRows::methodKind(payment->payment_method.type);
    if (!kind.isEmpty()) {
        const QFontMetricsF metrics(bodyFont());
        // Takes the word's own width rather than the whole column, because the card icon follows
        // right after it.
        const qreal kindWidth = std::min<qreal>(textWidth, std::ceil(metrics.horizontalAdvance(kind)) + 1);
        RowText::paintElided(p, QRectF(left, top + 42, kindWidth, 20), kind, bodyFont(), c.textSecondary);
        // The 22 is a gap of 4 plus the icon's 18. With 166 for the text, the icon appears after a
        // word up to 144 wide and is dropped after a longer one, so it cannot run into the right
        // column.
        if (payment->payment_method.type == PaymentMethodType::CREDIT_CARD && kindWidth + 22 <= textWidth)
            BillingViewParts::creditCardGlyph().paint(p, QRectF(left + kindWidth + 4, top + 43, 18, 18),
                                                      c.textSecondary);
    }
    RowText::paintElided(p, QRectF(right - width, top, width, 20), paid, bodyFont(), c.textSecondary, Qt::AlignRight);
    RowText::paintElided(p, QRectF(right - width, top + 21, width, 20), status, DesktopUI::font(12, 600),
                         c.textHeading, Qt::AlignRight);
}

// ---- methods

MethodRowDelegate::MethodRowDelegate(RowOf rowOf, QObject* parent)
    : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
{
}

QList<RowButton> MethodRowDelegate::buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const
{
    if (!rowOf_ || !rowOf_(index.row())) return {};
    RowButton menu;
    menu.id = static_cast<int>(BillingRowButton::menu);
    // Uses whole-number division: in a row 71 high the button starts 21 below the top. paintRow()
    // ends its texts 10 before this rect.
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
    // Both badges are centred on the row's middle in a slot 44 wide. The circle moves in by (44 -
    // 30) / 2 = 7, and the texts start at the same place for either kind.
    const QRectF badge = bank ? QRectF(slotLeft + 7, middle - 15, 30, 30) : QRectF(slotLeft, middle - 11, 44, 22);
    BillingViewParts::paintBadge(p, badge, *method, 4, true);

    const qreal left = slotLeft + 44 + 14;
    const qreal right = rect.right() + 1 - kPadding - kButton - 10;
    const qreal width = std::max<qreal>(0, right - left);
    const bool pill = method->isRecurrent;
    // The texts and the pill are centred as one block, 39 high without the pill and 67 with it. In
    // a row 80 high it starts at 20.5 or at 6.5, so the two texts move up when the pill is there.
    const qreal block = 20 + 19 + (pill ? 28 : 0);
    const qreal top = middle - block / 2.0;
    RowText::paintElided(p, QRectF(left, top, width, 20), QStringLiteral("**** ") + method->last_digits, titleFont(),
                         c.textHeading);
    RowText::paintElided(p, QRectF(left, top + 20, width, 19),
                         method->first_name + QLatin1Char(' ') + method->last_name, bodyFont(), c.textPrimary);
    if (pill) {
        // Copied because the theme's colours are const here; at half opacity the row's background
        // shows through the pill.
        QColor fill = c.highlight;
        fill.setAlphaF(0.5);
        // 100 wide, wider when the word needs it.
        const qreal pillWidth = std::max<qreal>(
            kPillWidth, std::ceil(QFontMetricsF(DesktopUI::font(11.5, 700)).horizontalAdvance(strings().recurrent())) + 34);
        // The 34 added to the word's width covers the insets of paintPill(), 26 and 4, with 4 to
        // spare: a word 70 wide makes the pill 104.
        paintPill(p, QRectF(left, top + 42, pillWidth, kPillHeight), fill, BillingViewParts::renewGlyph(),
                  strings().recurrent());
    }
}
