#pragma once

#include "res/theme/quorvix_colors.h"

#include <QString>
#include <QWidget>

class QPainter;

// The tinted icon that tells a call's direction: "missedCall" (passed by
// the rows for a missed call), "inbound", "outbound", "local"; any other
// text (compared exactly) is unknown.
class CallDirectionIcon : public QWidget {
    Q_OBJECT
public:
    explicit CallDirectionIcon(const QString& direction, qreal size = 20, QWidget* parent = nullptr);

    QString direction() const { return direction_; }

    // The asset and the colour slot of a direction.
    static QString assetFor(const QString& direction);
    static QuorvixColors::Slot colorSlotFor(const QString& direction);
    // Draws the icon of `direction` into `box`, scaled to fit and centred,
    // tinted with its colour from `context`'s table. The tinted pictures are
    // kept, so rows paint them without rendering the drawing again.
    static void paint(QPainter& painter, const QRectF& box, const QString& direction, const QWidget* context);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString direction_;
    qreal size_;
};
