#pragma once

#include <QAbstractButton>

// The chip of the call report's filter bar: a pill tinted in the primary
// colour with a filter icon, the current range and a down arrow.
class CallReportRangeChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit CallReportRangeChip(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
