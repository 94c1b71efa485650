#include "ui/base/list/loading_full_page_widget.h"

#include "ui/base/kit_color.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/text/tx_text.h"

#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

LoadingFullPageWidget::LoadingFullPageWidget(BehaviorSubject<bool>& loading, QWidget* parent, const QString& text,
                                             std::optional<QColor> color)
    : ParentFillingLayer(parent), text_(text), color_(color)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(new CircularProgress(48, 4, [this] { return QuorvixColorsX::colors(this).primary; }, this), 0, Qt::AlignHCenter);
    TXText::Style style;
    style.size = 18;
    style.alignment = Qt::AlignCenter;
    style.themeColor = &QuorvixColors::primary;
    style.maxLines = 4;
    // Room on the sides for a text that wraps.
    column->setContentsMargins(24, 0, 24, 0);
    // The gap under the spinner, while there is a text.
    gap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(gap_);
    label_ = new TXText(QString(), style, this);
    column->addWidget(label_);
    showText();
    column->addStretch();
    setVisible(false);
    subscription_ = loading.listen([this](const bool& value) { setVisible(value); });
}

void LoadingFullPageWidget::setText(const QString& text)
{
    text_ = text;
    showText();
}

void LoadingFullPageWidget::showText()
{
    label_->setText(text_);
    label_->setVisible(!text_.isEmpty());
    gap_->changeSize(0, text_.isEmpty() ? 0 : 18, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (layout()) layout()->invalidate();
}

void LoadingFullPageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_.value_or(withOpacity(QuorvixColorsX::colors(this).primary, 10)));
}
