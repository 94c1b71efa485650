#pragma once

#include "ui/login/wave_painter.h"

#include <QWidget>

class QVariantAnimation;

// The brand panel's animated picture: 192 x 192 at 20 % opacity, ignoring
// the pointer. Its animation runs from 0 to 1 in 1600 ms and repeats while
// the picture is shown; it stops when hidden and goes with the picture.
class PhoneWave : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 192;
    static constexpr int kPeriodMs = 1600;
    static constexpr qreal kOpacity = 0.2;

    explicit PhoneWave(QWidget* parent = nullptr);

    bool running() const;
    qreal progress() const { return painter_.progress(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* animation_;
    WavePainter painter_{0};
};
