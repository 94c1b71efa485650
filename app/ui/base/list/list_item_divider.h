#pragma once

#include "ui/base/list/list_item_metrics.h"

#include <QWidget>

// A hairline between list rows: 0.5 high in the divider colour, inset from
// the left (51 unless told) and 14 from the right, below a top space (6).
class ListItemDivider : public QWidget {
    Q_OBJECT
public:
    explicit ListItemDivider(int leftInset = ListItemMetrics::dividerInset, int top = ListItemMetrics::dividerTop,
                             QWidget* parent = nullptr);

    int leftInset() const { return leftInset_; }
    int top() const { return top_; }
    static constexpr int rightInset = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int leftInset_;
    int top_;
};
