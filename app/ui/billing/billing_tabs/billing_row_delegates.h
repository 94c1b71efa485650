#pragma once

#include "domain/models/invoice_model.h"
#include "domain/models/payment_made_model.h"
#include "domain/models/payment_method_model.h"
#include "ui/base/list_view/painted_row_delegate.h"

#include <functional>

// The buttons of the billing rows (RowButton ids).
enum class BillingRowButton { pay = 1, download = 2, menu = 3 };

// The texts the billing rows show, made when a row is painted.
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
}  // namespace BillingRows

// An invoice row: document icon, number and total, due date, and the pay
// pill (open invoices) or the status, and the download button.
class InvoiceRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using RowOf = std::function<const InvoiceModel*(int row)>;
    explicit InvoiceRowDelegate(RowOf rowOf, QObject* parent = nullptr);
    int rowHeight() const override { return 68; }
    int dividerInset() const override { return 0; }
    bool rowIsClickable() const override { return false; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    RowOf rowOf_;
};

// A payment row: the paid invoice's number, the amount and the kind of
// method; the paid date, the status and the download button.
class PaymentRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using RowOf = std::function<const PaymentMadeModel*(int row)>;
    explicit PaymentRowDelegate(RowOf rowOf, QObject* parent = nullptr);
    int rowHeight() const override { return 80; }
    int dividerInset() const override { return 0; }
    bool rowIsClickable() const override { return false; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    RowOf rowOf_;
};

// A stored method: badge, "**** " and the last digits, the holder, the
// recurrent pill, and the menu button.
class MethodRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using RowOf = std::function<const PaymentMethodModel*(int row)>;
    explicit MethodRowDelegate(RowOf rowOf, QObject* parent = nullptr);
    int rowHeight() const override { return 80; }
    int dividerInset() const override { return 0; }
    bool rowIsClickable() const override { return false; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    RowOf rowOf_;
};
