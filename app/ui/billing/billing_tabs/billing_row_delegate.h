#pragma once

#include "ui/base/list_view/painted_row_delegate.h"

#include <functional>

// What the three billing lists' rows share: each row shows the `Model` the
// list holds at that row, rows are not clickable as a whole (their buttons
// are) and the dividers run the full width.
template <class Model>
class BillingRowDelegate : public PaintedRowDelegate {
public:
    using RowOf = std::function<const Model*(int row)>;
    explicit BillingRowDelegate(RowOf rowOf, QObject* parent = nullptr)
        : PaintedRowDelegate(parent), rowOf_(std::move(rowOf))
    {
    }
    int dividerInset() const override { return 0; }
    bool rowIsClickable() const override { return false; }

protected:
    RowOf rowOf_;
};
