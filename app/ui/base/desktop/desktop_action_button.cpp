#include "ui/base/desktop/desktop_action_button.h"

#include "ui/base/desktop/desktop_color_transition.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kPadding = 12;
constexpr int kGlyph = 16;
constexpr int kGap = 7;
constexpr qreal kRadius = 9;
}  // namespace

DesktopActionButton::DesktopActionButton(const DesktopGlyph& glyph, const QString& label, Action action, bool filled,
                                         QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), glyph_(glyph), label_(label), filled_(filled)
{
    setFont(DesktopUI::font(13, 500));
    setFixedSize(sizeHint());
    transition_ = new DesktopColorTransition(this, 200);
}

DesktopActionButton::Look DesktopActionButton::look() const
{
    const auto& c = QuorvixColorsX::colors(this);
    if (filled_) {
        return {hasAction() ? c.primary : DesktopUI::alpha(c.primary, 40), QColor(Qt::transparent), Qt::white,
                Qt::white};
    }
    return {c.fieldBackground, c.border, c.primary, hasAction() ? c.textPrimary : c.textTertiary};
}

QSize DesktopActionButton::sizeHint() const
{
    const int text = QFontMetrics(font()).horizontalAdvance(label_);
    return {kPadding * 2 + (glyph_.isNull() ? 0 : kGlyph + kGap) + text, kHeight};
}

void DesktopActionButton::changeEvent(QEvent* event)
{
    DesktopButtonBase::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

void DesktopActionButton::paintEvent(QPaintEvent*)
{
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box(rect());
    QColor fill = l.fill;
    if (hasAction() && hovered()) fill = filled_ ? fill.lighter(108) : DesktopUI::blend(DesktopUI::alpha(l.glyph, 6), fill);
    if (hasAction() && isDown()) fill = fill.darker(108);
    // Colour changes (hover, press, a new action) run over 200 ms.
    const QList<QColor> shown = transition_->colorsFor({fill, l.outline, l.glyph, l.label});
    fill = shown[0];
    const QColor outline = shown[1], glyphColor = shown[2], labelColor = shown[3];
    p.setBrush(fill);
    if (outline.alpha() > 0) {
        p.setPen(QPen(outline, 1));
        box.adjust(0.5, 0.5, -0.5, -0.5);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(box, kRadius, kRadius);

    qreal x = kPadding;
    if (!glyph_.isNull()) {
        glyph_.paint(p, QRectF(x, (height() - kGlyph) / 2.0, kGlyph, kGlyph), glyphColor);
        x += kGlyph + kGap;
    }
    p.setFont(font());
    p.setPen(labelColor);
    p.drawText(QRectF(x, 0, width() - x - kPadding + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font()).elidedText(label_, Qt::ElideRight, width() - static_cast<int>(x) - kPadding + 1));
}
