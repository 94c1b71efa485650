#include "ui/base/list/connecting_widget.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/kit_color.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/text/tx_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// In the theme's primary colour, also after a theme change.
TXText* centredText(qreal size, QWidget* parent)
{
    TXText::Style style;
    style.size = size;
    style.alignment = Qt::AlignCenter;
    style.maxLines = 1;
    style.themeColor = &QuorvixColors::primary;
    return new TXText(QString(), style, parent);
}

} // namespace

ConnectingWidget::ConnectingWidget(BehaviorSubject<Details>& connecting, QWidget* parent) : ParentFillingLayer(parent)
{
    auto* outer = new QGridLayout(this);
    card_ = new DesktopRoundedCard(
        20, [](const QWidget* card) { return QuorvixColorsX::colors(card).cardBackground; }, this);
    card_->setFixedSize(300, 300);
    outer->addWidget(card_, 0, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    column->addStretch();
    animation_ = new QLabel(card_);
    animation_->setFixedSize(150, 150);
    movie_ = new QMovie(QStringLiteral(":/assets/images/loading_q.gif"), QByteArray(), this);
    movie_->setScaledSize(QSize(150, 150));
    animation_->setMovie(movie_);
    column->addWidget(animation_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    heading_ = centredText(20, card_);
    column->addWidget(heading_);
    column->addSpacing(5);
    callerId_ = centredText(22, card_);
    column->addWidget(callerId_);
    column->addStretch();

    setVisible(false);
    subscription_ = connecting.listen([this](const Details& details) { show(details); });
}

void ConnectingWidget::show(const Details& details)
{
    if (!details) {
        movie_->stop();
        setVisible(false);
        return;
    }
    heading_->setText(CustomLocalizationsDelegate::stringsBase->callingFrom());
    callerId_->setText(details->value(QStringLiteral("domainCallerId")));
    setVisible(true);
    movie_->start();
}

QString ConnectingWidget::headingText() const
{
    return heading_->text();
}

QString ConnectingWidget::callerIdText() const
{
    return callerId_->text();
}

void ConnectingWidget::changeEvent(QEvent* event)
{
    ParentFillingLayer::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && isVisible())
        heading_->setText(CustomLocalizationsDelegate::stringsBase->callingFrom());
}

void ConnectingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(QuorvixColorsX::colors(this).primary, 10));
}
