/*
 * Lays out a headline, a text and a button over a covering background picture, and refuses to
 * close. The texts come from retext() alone, which runs at the end of construction and again at
 * each language change. Painting fills the page with a theme colour before the picture goes on
 * top.
 */
#include "ui/upgrade_version/upgrade_version_page.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/text/tx_text.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

UpgradeVersionPage::UpgradeVersionPage(QWidget* parent)
    : QWidget(parent), background_(QStringLiteral(":/assets/images/upgrade_background.png"))
{
    setObjectName(QStringLiteral("UpgradeVersionPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    // The stretch takes the spare height, which keeps the texts and the button at the bottom.
    column->addStretch(1);

    TXText::Style headlineStyle;
    headlineStyle.size = 22;
    headlineStyle.weight = 700;
    headlineStyle.alignment = Qt::AlignCenter;
    headlineStyle.maxLines = 1;
    headline_ = new TXText(QString(), headlineStyle, this);
    column->addWidget(headline_);

    TXText::Style textStyle;
    textStyle.size = 16;
    textStyle.alignment = Qt::AlignHCenter | Qt::AlignTop;
    // Names a theme colour by its member rather than by a fixed value.
    textStyle.themeColor = &QuorvixColors::textSecondary;
    text_ = new TXText(QString(), textStyle, this);
    column->addWidget(text_);
    column->addSpacing(8);

    button_ = new TXButton(&UpgradeVersionPage::goToStore, QString(), this);
    column->addWidget(button_);
    // Must follow the creation of the headline, the text and the button, since retext() uses all
    // three pointers.
    retext();
}

void UpgradeVersionPage::goToStore() {}

QString UpgradeVersionPage::headline() const
{
    return headline_->text();
}

QString UpgradeVersionPage::text() const
{
    return text_->text();
}

void UpgradeVersionPage::retext()
{
    const auto* s = CustomLocalizationsDelegate::stringsBase;
    headline_->setText(s->upgradeInfo1());
    text_->setText(s->upgradeInfo2());
    button_->setText(s->upgradeApp());
}

// The page cannot be popped: every request to close it is refused.
void UpgradeVersionPage::closeEvent(QCloseEvent* event)
{
    // An ignored close event makes QWidget::close() return false and leaves the page shown.
    event->ignore();
}

void UpgradeVersionPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

void UpgradeVersionPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).cardBackground);
    // If the picture did not load, the plain fill stays.
    if (background_.isNull()) return;
    // Scaled to cover the whole page, centred.
    const QSizeF size = QSizeF(background_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
    // The overflow is split evenly between both sides: a 400 by 300 picture on a 300 by 600 page
    // grows to 800 by 600 and starts at x = (300 - 800) / 2 = -250, y = 0.
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, background_, QRectF(background_.rect()));
}
