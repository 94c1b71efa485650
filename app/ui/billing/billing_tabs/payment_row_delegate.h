#pragma once

#include "domain/models/payment_made_model.h"
#include "ui/base/list_view/painted_row_delegate.h"

#include <functional>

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
