#include "ui/base/list/loading_full_page_widget.h"

#include "ui/base/kit_color.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/list/circular_progress.h"
#include "ui/base/text/tx_text.h"

#include <QPainter>
#include <QVBoxLayout>

LoadingFullPageWidget::LoadingFullPageWidget(BehaviorSubject<bool>& loading, QWidget* parent, const QString& text,
                                             std::optional<QColor> color)
    : ParentFillingLayer(parent), text_(text), color_(color)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(new CircularProgress(48, 4, [this] { return QuorvixColorsX::colors(this).primary; }, this), 0, Qt::AlignHCenter);
    column->addStretch();
    showText();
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
    if (!label_) {
        if (text_.isEmpty()) return;
        auto* column = static_cast<QVBoxLayout*>(layout());
        // Under the spinner, above the closing stretch.
        const int at = column->count() - 1;
        column->insertSpacing(at, 18);
        // Room for the notice's card inside the layer.
        column->setContentsMargins(40, 0, 40, 0);
        TXText::Style style;
        style.size = 18;
        style.alignment = Qt::AlignCenter;
        style.themeColor = &QuorvixColors::primary;
        style.maxLines = 4;
        label_ = new TXText(QString(), style, this);
        column->insertWidget(at + 1, label_);
    }
    label_->setText(text_);
    label_->setVisible(!text_.isEmpty());
}

void LoadingFullPageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    painter.fillRect(rect(), color_.value_or(withOpacity(colors.primary, 10)));
    // A notice stands on a card of its own: what is under the layer shows
    // through, and the words must not run over it.
    if (label_ && label_->isVisible()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colors.border);
        painter.setBrush(colors.cardBackground);
        painter.drawRoundedRect(QRectF(label_->geometry().adjusted(-16, -12, 16, 12)), 12, 12);
    }
}
