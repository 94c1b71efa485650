#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

// Pulses its icon: fully visible, then invisible, one flip a second with a
// one-second fade, until the view goes.
class OpacityCustomWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlipMs = 1000;

    explicit OpacityCustomWidget(QWidget* icon, QWidget* parent = nullptr);

    // The opacity the icon is heading for (1 or 0).
    qreal targetOpacity() const { return opacity_; }
    // One flip: 1 - opacity, or 1 from 0.
    void flip();
    static qreal nextOpacity(qreal opacity);

private:
    qreal opacity_ = 1;
    QGraphicsOpacityEffect* effect_;
    QPropertyAnimation* fade_;
    QTimer* timer_;
};
