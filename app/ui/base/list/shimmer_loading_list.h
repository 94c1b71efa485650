#pragma once

#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>

// The placeholder list shown while a list loads: 11 shimmering rows of a
// round (or rounded square) leading shape and two bars. Shows nothing while
// its loading stream's latest value is false, or before the first value.
class ShimmerLoadingList : public QScrollArea {
    Q_OBJECT
public:
    struct Row {
        qreal firstBar;
        qreal secondBar;
    };
    static constexpr int kRowCount = 11;
    static constexpr int kSweepMs = 1500;

    ShimmerLoadingList(BehaviorSubject<bool>& loading, int topPadding, QWidget* parent = nullptr, bool circle = true,
                       int circleSize = 45);

    bool circle() const { return circle_; }
    int circleSize() const { return circleSize_; }
    // Left indent of the dividers between rows.
    int dividerIndent() const { return circleSize_ + 14; }
    // The bar widths (fractions of the text column) of row `index`.
    static Row rowFractions(int index);
    // Position of the highlight band, 0..1, in the current sweep.
    qreal sweepPhase() const;

private:
    class Content;

    bool circle_;
    int circleSize_;
    QTimer frame_;
    QElapsedTimer clock_;
    Subscription subscription_;
};
