#include "ui/base/input/tx_dropdown_widget.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/input/field_glyphs.h"
#include "ui/base/input/outlined_field_frame.h"
#include "ui/base/kit_font.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString colorName(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

OutlinedFieldFrame::Metrics dropdownMetrics()
{
    OutlinedFieldFrame::Metrics m;
    m.radius = 14;
    m.normalWidth = 1.5;
    m.focusedWidth = 2;
    m.errorWidth = 1.5;
    m.focusedErrorWidth = 2;
    m.focusRing = false;
    m.padH = 14;
    m.padV = 16;
    return m;
}

} // namespace

TXDropdownWidget::TXDropdownWidget(const QString& label, std::vector<Item> items, std::function<void(const QString&)> onChanged,
                                   std::optional<QString> initialValue, int fontWeight, qreal fontSize,
                                   TXValidator::Validator validator, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), onChanged_(std::move(onChanged)), initialValue_(std::move(initialValue)),
      validator_(std::move(validator))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    frame_ = new OutlinedFieldFrame(label, dropdownMetrics(), this);
    auto* row = new QHBoxLayout(frame_);
    // The frame's own margins hold the padding.
    row->setContentsMargins(0, 0, 0, 0);
    combo_ = new QComboBox(frame_);
    combo_->setFont(KitFont::font(font(), fontSize, fontWeight));
    combo_->setCursor(Qt::PointingHandCursor);
    for (const Item& item : items_) combo_->addItem(item.label);
    combo_->setCurrentIndex(-1);
    combo_->installEventFilter(this);
    row->addWidget(combo_, 1);
    // The arrow glyph sits over the box's right end; clicks go to the box.
    arrow_ = new QLabel(combo_);
    arrow_->setFixedSize(24, 24);
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(frame_);

    errorLabel_ = new QLabel(this);
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setContentsMargins(14, 0, 14, 0);
    errorLabel_->hide();
    column->addWidget(errorLabel_);
    // Extra height stays empty below the box.
    column->addStretch(1);

    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TXDropdownWidget::pick);
    applyInitial();
    restyle();
}

void TXDropdownWidget::applyInitial()
{
    if (!selected_ && initialValue_) selected_ = initialValue_;
    refresh();
}

void TXDropdownWidget::setInitialValue(std::optional<QString> value)
{
    initialValue_ = std::move(value);
    applyInitial();
}

void TXDropdownWidget::pick(int index)
{
    if (index < 0 || index >= static_cast<int>(items_.size()) || !items_[index].value) {
        refresh();
        return;
    }
    const QString value = *items_[index].value;
    if (onChanged_) onChanged_(value);
    selected_ = value;
    refresh();
}

std::optional<QString> TXDropdownWidget::validate()
{
    error_ = validator_ ? validator_(selected_.value_or(QString())) : std::nullopt;
    refresh();
    return error_;
}

void TXDropdownWidget::refresh()
{
    updating_ = true;
    int index = -1;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        if (selected_ && items_[i].value == selected_) {
            index = i;
            break;
        }
    }
    combo_->setCurrentIndex(index);
    updating_ = false;
    frame_->setFocused(combo_->hasFocus());
    frame_->setHasError(error_.has_value());
    frame_->setFloating(combo_->hasFocus() || index >= 0);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value() && !error_->isEmpty());
}

void TXDropdownWidget::restyle()
{
    if (restyling_) return;
    restyling_ = true;
    const auto& colors = QuorvixColorsX::colors(this);
    arrow_->setPixmap(FieldGlyphs::dropDownArrow(colors.primary, 24).pixmap(24, 24));
    combo_->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; padding: 0 24px 0 0; color: %1; }"
                                         "QComboBox::drop-down { border: none; width: 24px; }"
                                         "QComboBox::down-arrow { image: none; }"
                                         "QComboBox QAbstractItemView { background: %2; color: %1; border-radius: 12px;"
                                         " selection-background-color: %3; outline: none; padding: 4px; }")
                              .arg(colorName(colors.textPrimary), colorName(colors.cardBackground), colorName(colors.primaryTint)));
    errorLabel_->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2pt;").arg(colorName(colors.error)).arg(KitFont::points(11)));
    restyling_ = false;
}

bool TXDropdownWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == combo_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refresh();
    if (watched == combo_ && event->type() == QEvent::Resize)
        arrow_->move(combo_->width() - arrow_->width(), (combo_->height() - arrow_->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

void TXDropdownWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) restyle();
}
