#include "ui/base/list/circular_progress.h"

#include <QPainter>

CircularProgress::CircularProgress(int size, qreal stroke, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), stroke_(stroke), color_(std::move(color))
{
    setFixedSize(size, size);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void CircularProgress::showEvent(QShowEvent*)
{
    timer_.start();
}

void CircularProgress::hideEvent(QHideEvent*)
{
    timer_.stop();
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_(), stroke_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = stroke_ / 2 + 0.5;
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}
