#include "ui/base/desktop/desktop_color_transition.h"

#include "res/theme/quorvix_colors.h"

#include <QVariantAnimation>
#include <QWidget>

DesktopColorTransition::DesktopColorTransition(QWidget* owner, int durationMs) : QObject(owner), owner_(owner)
{
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(durationMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        owner_->update();
    });
}

bool DesktopColorTransition::running() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

QList<QColor> DesktopColorTransition::shown() const
{
    if (progress_ >= 1.0 || from_.size() != target_.size()) return target_;
    QList<QColor> out;
    out.reserve(target_.size());
    for (qsizetype i = 0; i < target_.size(); ++i) out.append(QuorvixColors::lerpColor(from_[i], target_[i], progress_));
    return out;
}

QList<QColor> DesktopColorTransition::colorsFor(const QList<QColor>& target)
{
    if (target == target_) return shown();
    const bool first = target_.isEmpty();
    from_ = shown();
    target_ = target;
    if (first || !owner_->isVisible()) {
        progress_ = 1.0;
        return target_;
    }
    progress_ = 0.0;
    animation_->stop();
    animation_->start();
    return shown();
}
