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
    if (!text_.isEmpty()) {
        column->addSpacing(18);
        TXText::Style style;
        style.size = 18;
        style.alignment = Qt::AlignCenter;
        style.themeColor = &QuorvixColors::primary;
        column->addWidget(new TXText(text_, style, this));
    }
    column->addStretch();
    setVisible(false);
    subscription_ = loading.listen([this](const bool& value) { setVisible(value); });
}

void LoadingFullPageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_.value_or(withOpacity(QuorvixColorsX::colors(this).primary, 10)));
}
