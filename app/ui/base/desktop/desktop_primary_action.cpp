#include "ui/base/desktop/desktop_primary_action.h"

#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_shadow.h"
#include "ui/base/desktop/desktop_ui.h"
#include "res/theme/quorvix_colors_x.h"

#include <QPainter>

namespace {
constexpr int kPadding = 14;
constexpr int kGlyph = 17;
constexpr int kGlyphGap = 8;
}  // namespace

DesktopPrimaryAction::DesktopPrimaryAction(const DesktopGlyph& glyph, const QString& label, Action action,
                                           QWidget* parent)
    : DesktopButtonBase(std::move(action), parent), glyph_(glyph), label_(desktopSentenceCase(label))
{
    setFixedSize(sizeHint());
}

QFont DesktopPrimaryAction::labelFont() const
{
    return DesktopUI::font(12.5, 700);
}

QSize DesktopPrimaryAction::sizeHint() const
{
    const int text = QFontMetrics(labelFont()).horizontalAdvance(label_);
    const int inner = (glyph_.isNull() ? 0 : kGlyph + kGlyphGap) + text;
    return QSize(kPadding * 2 + inner, kHeight).grownBy(kRoom);
}

void DesktopPrimaryAction::paintEvent(QPaintEvent*)
{
    const auto& c = QuorvixColorsX::colors(this);
    QPainter p(this);
    const QRectF box(buttonRect());
    DesktopShadow{DesktopUI::alpha(c.primary, 45), 16, -6, QPointF(0, 6)}.paint(p, box, 10);

    const bool active = isEnabled();
    // The disabled fill is the usual faint one, laid over the page colour so
    // the glow behind the button does not shine through it.
    QColor fill = active ? c.primary : DesktopUI::blend(DesktopUI::alpha(c.textPrimary, 12), c.pageBackground);
    QColor fg = active ? QColor(Qt::white) : DesktopUI::alpha(c.textPrimary, 38);
    if (active && isDown()) fill = fill.darker(112);
    else if (active && hovered()) fill = fill.lighter(108);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);

    const QFont font = labelFont();
    const int text = QFontMetrics(font).horizontalAdvance(label_);
    const int inner = (glyph_.isNull() ? 0 : kGlyph + kGlyphGap) + text;
    qreal x = box.center().x() - inner / 2.0;
    if (!glyph_.isNull()) {
        glyph_.paint(p, QRectF(x, box.center().y() - kGlyph / 2.0, kGlyph, kGlyph), fg);
        x += kGlyph + kGlyphGap;
    }
    p.setFont(font);
    p.setPen(fg);
    p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(label_, Qt::ElideRight, static_cast<int>(box.right() - x)));
}

void DesktopPrimaryAction::setLabel(const QString& label)
{
    label_ = desktopSentenceCase(label);
    // As wide as the new label needs, as when built.
    setFixedSize(sizeHint());
    update();
}
