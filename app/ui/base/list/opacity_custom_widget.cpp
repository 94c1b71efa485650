#include "ui/base/list/opacity_custom_widget.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QTimer>

OpacityCustomWidget::OpacityCustomWidget(QWidget* icon, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (icon) layout->addWidget(icon, 0, Qt::AlignCenter);
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(1);
    setGraphicsEffect(effect_);
    fade_ = new QPropertyAnimation(effect_, "opacity", this);
    fade_->setDuration(kFlipMs);
    // The timer belongs to the view: it stops when the view goes.
    timer_ = new QTimer(this);
    timer_->setInterval(kFlipMs);
    connect(timer_, &QTimer::timeout, this, &OpacityCustomWidget::flip);
    timer_->start();
}

qreal OpacityCustomWidget::nextOpacity(qreal opacity)
{
    return opacity != 0 ? 1 - opacity : 1;
}

void OpacityCustomWidget::flip()
{
    opacity_ = nextOpacity(opacity_);
    fade_->stop();
    fade_->setStartValue(effect_->opacity());
    fade_->setEndValue(opacity_);
    fade_->start();
}
