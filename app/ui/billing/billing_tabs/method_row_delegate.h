#pragma once

#include "domain/models/payment_method_model.h"
#include "ui/base/list_view/painted_row_delegate.h"

#include <functional>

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
