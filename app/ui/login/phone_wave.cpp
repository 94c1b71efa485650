/*
 * Runs an endless animation while the widget is visible and turns its values into WavePainter
 * moments, the latest of which paintEvent draws.
 */
#include "ui/login/phone_wave.h"

#include <QPainter>
#include <QVariantAnimation>

PhoneWave::PhoneWave(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this))
{
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Doubles make the animation interpolate fractions; the integers 0 and 1 would give no steps
    // between.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kPeriodMs);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const WavePainter next(value.toReal());
        // A value equal to the one already held costs no repaint.
        if (!next.shouldRepaint(painter_)) return;
        painter_ = next;
        update();
    });
}

bool PhoneWave::running() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void PhoneWave::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(kOpacity);
    painter_.paint(p, width());
}

void PhoneWave::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    animation_->start();
}

void PhoneWave::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    animation_->stop();
}
