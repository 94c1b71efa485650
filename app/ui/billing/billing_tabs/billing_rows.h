#pragma once

#include "domain/models/invoice_model.h"
#include "domain/models/payment_made_model.h"
#include "domain/models/payment_method_model.h"
#include "ui/base/list_view/painted_row_delegate.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

class DesktopGlyph;
class QPainter;

// The buttons of the billing rows (RowButton ids).
enum class BillingRowButton { pay = 1, download = 2, menu = 3 };

// The texts the billing rows show, made when a row is painted, and what the
// three row delegates (invoices, payments, methods) draw alike.
namespace BillingRows {
// "INV - 1042".
QString invoiceTitle(const QString& number);
// "$ 100.0".
QString amount(double value);
// "PAID", "CANCELED"; nothing for an open invoice (it shows the pay pill).
QString invoiceStatus(InvoiceStatus status);
QString paymentStatus(PaymentMadeStatus status);
// "Credit Card", "American Express" or nothing.
QString methodKind(PaymentMethodType type);
QString date(const QDateTime& date);

constexpr int kPadding = 16;
constexpr int kIcon = 28;
constexpr int kButton = 28;
constexpr int kPillWidth = 100;
constexpr int kPillHeight = 24;

QFont titleFont();
QFont bodyFont();
// The width of the right column: the widest of its texts, at least 150.
qreal rightWidth(const QStringList& texts);
// A rounded pill in `fill` with a white glyph and text.
void paintPill(QPainter& p, const QRectF& box, const QColor& fill, const DesktopGlyph& glyph, const QString& text);
// The row's download button at `at`.
RowButton downloadButton(const QRectF& at);
// The document icon at the row's left edge.
void paintLeadingIcon(QPainter& p, const QRect& rect, const QColor& color);
}  // namespace BillingRows
