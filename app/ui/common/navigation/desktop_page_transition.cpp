/*
 * Paints the leaving picture over the new page while one animation takes progress_ from 0 to 1;
 * the same value drives the fade and the zoom. After start() the widget needs no owner's help: it
 * hides and deletes itself when the animation finishes.
 */
#include "ui/common/navigation/desktop_page_transition.h"

#include <QPainter>
#include <QVariantAnimation>

DesktopPageTransition::DesktopPageTransition(const QPixmap& leaving, QWidget* parent)
    : DesktopPageTransition(PagePicture::of(leaving), parent)
{
}

DesktopPageTransition::DesktopPageTransition(PagePicture::Paint leaving, QWidget* parent)
    : QWidget(parent), leaving_(std::move(leaving)), animation_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (parent) setGeometry(parent->rect());
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
}

void DesktopPageTransition::start()
{
    // The overlay is raised so that it covers sibling widgets added to the parent after it.
    show();
    raise();
    animation_->start();
}

void DesktopPageTransition::paintEvent(QPaintEvent*)
{
    // Without a picture nothing is painted, but the animation still runs and removes the widget.
    if (!leaving_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(1.0 - progress_);
    // Halfway the picture has opacity 0.5 and scale 1.025; the translations around the scaling
    // keep its centre fixed.
    const qreal scale = 1.0 + (kEndScale - 1.0) * progress_;
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);
    leaving_(p, rect());
}
