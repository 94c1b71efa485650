#include "ui/message/message_campaign_strip.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QPainter>

MessageCampaignStrip::MessageCampaignStrip(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hide();
}

void MessageCampaignStrip::setStatus(const std::optional<QString>& status)
{
    status_ = status;
    setVisible(status.has_value());
    update();
}

QString MessageCampaignStrip::text() const
{
    if (!status_) return {};
    // One line: line breaks of the service's text become blanks.
    QString status = *status_;
    status.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return CustomLocalizationsDelegate::stringsBase->campaignStateLabel() + QLatin1Char(' ') + status;
}

void MessageCampaignStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).error);
    QFont font = this->font();
    font.setPointSizeF(KitFont::points(12));
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect box = rect().adjusted(8, 0, -8, 0);
    p.drawText(box, Qt::AlignCenter, QFontMetrics(font).elidedText(text(), Qt::ElideRight, box.width()));
}

void MessageCampaignStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}
