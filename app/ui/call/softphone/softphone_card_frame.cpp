#include "ui/call/softphone/softphone_card_frame.h"

#include "res/theme/quorvix_colors_x.h"

#include <QPainter>
#include <QVBoxLayout>

SoftphoneCardFrame::SoftphoneCardFrame(QWidget* parent)
    : SoftphoneCardFrame(softphoneSlot(&QuorvixColors::border), softphoneSlot(&QuorvixColors::cardBackground), parent)
{
}

SoftphoneCardFrame::SoftphoneCardFrame(SoftphoneColor outline, SoftphoneColor fill, QWidget* parent)
    : QWidget(parent), outline_(std::move(outline)), fill_(std::move(fill)), content_(new QVBoxLayout(this))
{
    content_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    content_->setSpacing(0);
}

QColor SoftphoneCardFrame::outlineColor() const
{
    return outline_(QuorvixColorsX::colors(this));
}

QColor SoftphoneCardFrame::fillColor() const
{
    return fill_(QuorvixColorsX::colors(this));
}

void SoftphoneCardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outlineColor(), 1));
    p.setBrush(fillColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
