#include "ui/base/buttons/tx_button.h"

#include "ui/base/desktop/desktop_format.h"
#include "ui/base/kit_color.h"
#include "ui/base/kit_font.h"
#include "res/theme/quorvix_colors_x.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kRadius = 10;
constexpr int kPadH = 16;
constexpr int kPadV = 10;
constexpr int kMinWidth = 88;
constexpr int kMinHeight = 34;
} // namespace

TXButton::TXButton(std::function<void()> action, const QString& label, QWidget* parent)
    : TXButton(std::move(action), label, std::nullopt, std::nullopt, parent)
{
}

TXButton::TXButton(std::function<void()> action, const QString& label, std::optional<QColor> textColor,
                   std::optional<QColor> backgroundColor, QWidget* parent)
    : QAbstractButton(parent), textColor_(textColor), backgroundColor_(backgroundColor)
{
    setText(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    setAction(std::move(action));
}

void TXButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    refresh();
}

QString TXButton::shownLabel() const
{
    return desktopSentenceCase(text());
}

void TXButton::setBackgroundSlot(QuorvixColors::Slot slot)
{
    backgroundSlot_ = slot;
    refresh();
}

QColor TXButton::fillColor() const
{
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    if (!action_) return colors.barBackground;
    if (backgroundSlot_) return colors.*(*backgroundSlot_);
    return backgroundColor_.value_or(colors.primary);
}

bool TXButton::hasGlow() const
{
    return action_ && fillColor() == QuorvixColorsX::colors(this).primary;
}

void TXButton::refresh()
{
    setEnabled(static_cast<bool>(action_));
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hasGlow()) {
        if (!glow_) {
            glow_ = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(glow_);
        }
        glow_->setColor(withOpacity(QuorvixColorsX::colors(this).primary, 45));
        // The glow is drawn smaller than its blur (the shadow is pulled in).
        glow_->setBlurRadius(16 - 6);
        glow_->setOffset(0, 6);
    } else if (glow_) {
        setGraphicsEffect(nullptr);
        glow_ = nullptr;
    }
    update();
}

QFont TXButton::labelFont() const
{
    return KitFont::font(font(), 13, 600);
}

QSize TXButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // A few pixels of slack: eliding measures with fractions.
    return {std::max(kMinWidth, metrics.horizontalAdvance(shownLabel()) + 2 * kPadH + 4),
            std::max(kMinHeight, metrics.height() + 2 * kPadV)};
}

QSize TXButton::minimumSizeHint() const
{
    return {kMinWidth, kMinHeight};
}

void TXButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) refresh();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

void TXButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    painter.fillPath(path, fillColor());
    painter.setPen(QPen(QuorvixColorsX::colors(this).primary, 1));
    painter.drawPath(path);
    const QColor foreground = textColor_.value_or(action_ ? QColor(Qt::white) : QuorvixColorsX::colors(this).textSecondary);
    painter.setPen(foreground);
    painter.setFont(labelFont());
    const QRect textRect = rect().adjusted(kPadH, 0, -kPadH, 0);
    const QString label = QFontMetrics(labelFont()).elidedText(shownLabel(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter, label);
}
