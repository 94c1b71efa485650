#pragma once

#include "domain/models/invoice_model.h"
#include "ui/base/list_view/painted_row_delegate.h"

#include <functional>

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
