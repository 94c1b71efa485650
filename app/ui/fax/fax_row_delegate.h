#pragma once

#include "ui/base/list_view/painted_row_delegate.h"
#include "ui/fax/fax_rows.h"

#include <functional>

// Paints the rows of the fax lists (as the list built them, see
// FaxListTab::rowAt): the leading icon (a fax on its way
// pulses), the title with the search text marked, the subtitle, the status
// pill, the date (right-aligned, at least 60 wide) and the row's actions.
class FaxRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kSidePadding = 16;
    static constexpr int kDateWidth = 60;

    using RowOf = std::function<FaxRow(int row)>;

    explicit FaxRowDelegate(RowOf rowOf, QObject* parent = nullptr);

    int rowHeight() const override { return kRowHeight; }
    int dividerInset() const override { return kSidePadding; }
    bool rowIsClickable() const override { return false; }
    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override;

    // The opacity of the pulsing icon of a fax on its way (1 to 0 and back).
    void setPulse(qreal opacity) { pulse_ = opacity; }
    qreal pulse() const { return pulse_; }

protected:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowState& state,
                  const QWidget* view) const override;

private:
    QList<RowButton> layoutButtons(const FaxRow& row, const QRect& rect) const;
    int dateWidth(const FaxRow& row) const;

    RowOf rowOf_;
    qreal pulse_ = 1;
};
