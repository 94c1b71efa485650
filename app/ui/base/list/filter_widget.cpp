#include "ui/base/list/filter_widget.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/input/field_glyphs.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int kFieldHeight = 32;
constexpr int kRadius = 10;
constexpr int kSlotWidth = 30;

QString colorName(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

FilterWidget::FilterWidget(TextEditingController* controller, std::function<void()> onFilter, const QString& hint,
                           DesktopRefreshButton::AsyncAction onRefresh, QWidget* parent, std::unique_ptr<ActionDelay> delay)
    : QWidget(parent), controller_(controller), onFilter_(std::move(onFilter)),
      delay_(delay ? std::move(delay) : std::make_unique<ActionDelay>(kDelayMs))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 8);
    row->setSpacing(6);

    // The rounded search box behind the field.
    box_ = new DesktopRoundedCard(
        kRadius, [](const QWidget* box) { return withOpacity(QuorvixColorsX::colors(box).border, 35); }, this);
    box_->setFixedHeight(kFieldHeight);
    auto* inner = new QHBoxLayout(box_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    searchGlyph_ = new QLabel(box_);
    searchGlyph_->setFixedWidth(kSlotWidth);
    searchGlyph_->setAlignment(Qt::AlignCenter);
    inner->addWidget(searchGlyph_);
    field_ = new QLineEdit(box_);
    field_->setFrame(false);
    field_->setFont(KitFont::font(font(), 13));
    field_->setPlaceholderText(hint);
    inner->addWidget(field_, 1);
    clear_ = new QToolButton(box_);
    clear_->setAutoRaise(true);
    clear_->setFixedWidth(kSlotWidth);
    clear_->setIconSize(QSize(15, 15));
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setFocusPolicy(Qt::TabFocus);
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    inner->addWidget(clear_);
    row->addWidget(box_, 1);

    refresh_ = new DesktopRefreshButton(std::move(onRefresh), this);
    row->addWidget(refresh_, 0, Qt::AlignVCenter);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (controller_) controller_->setText(text);
        onTyped(text);
    });
    // The clear button shows while the field holds text, however it got there.
    connect(field_, &QLineEdit::textChanged, clear_, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    connect(clear_, &QToolButton::clicked, this, &FilterWidget::clearAndSearch);
    if (controller_) connect(controller_, &TextEditingController::valueChanged, this, &FilterWidget::followController);
    followController();
    restyle();
}

bool FilterWidget::hasText() const
{
    return !field_->text().isEmpty();
}

void FilterWidget::setHint(const QString& hint)
{
    field_->setPlaceholderText(hint);
}

void FilterWidget::onTyped(const QString& text)
{
    // One or two characters start nothing and leave a pending search alone.
    if (!text.isEmpty() && text.size() < kMinSearchLength) return;
    delay_->run([this] {
        update();
        if (onFilter_) onFilter_();
    });
}

void FilterWidget::clearAndSearch()
{
    if (controller_) controller_->clear();
    field_->clear();
    if (onFilter_) onFilter_();
}

void FilterWidget::followController()
{
    const QString text = controller_ ? controller_->text() : field_->text();
    if (field_->text() != text) field_->setText(text);
    clear_->setVisible(!text.isEmpty());
}

void FilterWidget::restyle()
{
    if (restyling_) return;
    restyling_ = true;
    const auto& colors = QuorvixColorsX::colors(this);
    searchGlyph_->setPixmap(FieldGlyphs::search(withOpacity(colors.textSecondary, 60), 16).pixmap(16, 16));
    clear_->setIcon(FieldGlyphs::clear(withOpacity(colors.textSecondary, 60), 15));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1; }")
                              .arg(colorName(colors.textHeading)));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::PlaceholderText, withOpacity(colors.textSecondary, 70));
    field_->setPalette(palette);
    restyling_ = false;
}

void FilterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorvixColorsX::colors(this).barBackground);
}

void FilterWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) restyle();
}
