#include "ui/call_history/block_number_widget.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_icon_button.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/input/tx_validator.h"
#include "ui/base/kit_font.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const StringsBase& S()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

QIcon closeCircleIcon(const QColor& color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    DesktopGlyph::close().paint(p, QRectF(12, 12, 24, 24), Qt::white);
    return QIcon(pixmap);
}

void styleTextButton(QToolButton* button, const QColor& color)
{
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                                         "font-size: %2pt; padding: 4px 12px; }"
                                         "QToolButton:hover { background: %3; border-radius: 8px; }")
                              .arg(color.name(QColor::HexArgb))
                              .arg(KitFont::points(18))
                              .arg(QColor(color.red(), color.green(), color.blue(), 24).name(QColor::HexArgb)));
}

}  // namespace

BlockNumberWidget::BlockNumberWidget(std::function<void(const QString&)> onBlock, QWidget* parent)
    : QWidget(parent), onBlock_(std::move(onBlock)), description_(new TextEditingController(this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 4, 6);
    column->setSpacing(0);

    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(22, 22));
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(close_, &QToolButton::clicked, this, [this] { pressClose(); });
    column->addWidget(close_, 0, Qt::AlignRight);

    TXText::Style questionStyle;
    questionStyle.size = 14;
    questionStyle.alignment = Qt::AlignCenter;
    questionStyle.themeColor = &QuorvixColors::textPrimary;
    questionStyle.maxLines = 2;
    question_ = new TXText(QString(), questionStyle, this);
    column->addWidget(question_);

    TXTextField::Options options;
    options.validator = TXValidator::required();
    field_ = new TXTextField(description_, QString(), options, this);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setContentsMargins(20, 5, 20, 5);
    fieldRow->addWidget(field_);
    column->addLayout(fieldRow);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 8, 0);
    buttons->addStretch(1);
    no_ = new QToolButton(this);
    yes_ = new QToolButton(this);
    for (QToolButton* b : {no_, yes_}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    connect(no_, &QToolButton::clicked, this, [this] { pressNo(); });
    connect(yes_, &QToolButton::clicked, this, [this] { pressYes(); });
    column->addLayout(buttons);
    retranslate();
}

void BlockNumberWidget::retranslate()
{
    const auto& c = QuorvixColorsX::colors(this);
    question_->setText(S().blockNumberDescription());
    field_->setHint(S().description());
    no_->setText(S().no());
    yes_->setText(S().yes());
    styleTextButton(no_, c.primary);
    styleTextButton(yes_, c.warning);
    close_->setIcon(closeCircleIcon(c.highlight));
}

void BlockNumberWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) retranslate();
    QWidget::changeEvent(event);
}

void BlockNumberWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QuorvixColorsX::colors(this).barBackground);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

void BlockNumberWidget::pressYes()
{
    // The field shows the required-field text and the sheet stays.
    if (field_->validate()) return;
    const QString text = description_->text();
    if (onBlock_) onBlock_(text);
    NavigationUtils::pop(this, true);
}

void BlockNumberWidget::pressNo()
{
    NavigationUtils::pop(this, false);
}

void BlockNumberWidget::pressClose()
{
    NavigationUtils::pop(this);
}

void BlockNumberWidget::show(QWidget* context, std::function<void(const QString&)> onBlock)
{
    showQModalBottomSheet2(
        context,
        [onBlock]() -> QWidget* {
            auto* holder = new QWidget();
            auto* layout = new QHBoxLayout(holder);
            layout->setContentsMargins(20, 20, 20, 20);
            layout->addWidget(new BlockNumberWidget(onBlock, holder));
            return holder;
        },
        QColor(Qt::transparent));
}
