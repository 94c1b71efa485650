#include "ui/base/desktop/desktop_ui.h"

#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/kit_font.h"
#include "res/theme/quorvix_colors_x.h"


DesktopTextStyle DesktopUI::title(const QWidget* context)
{
    QFont f = font(17, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return {f, QuorvixColorsX::colors(context).textPrimary};
}

DesktopTextStyle DesktopUI::body(const QWidget* context, std::optional<QColor> color, int weight)
{
    return {font(13, weight), color.value_or(QuorvixColorsX::colors(context).textPrimary)};
}

DesktopTextStyle DesktopUI::secondary(const QWidget* context, std::optional<QColor> color)
{
    return {font(12), color.value_or(QuorvixColorsX::colors(context).textSecondary)};
}

QWidget* DesktopUI::framed(QWidget* body)
{
    return new DesktopContentCard(body);
}

QColor DesktopUI::sectionBackground(const QWidget* context)
{
    return QuorvixColorsX::colors(context).pageBackground;
}

QColor DesktopUI::avatarForeground(const QWidget* context)
{
    return QuorvixColorsX::colors(context).primary;
}

QColor DesktopUI::avatarBackground(const QWidget* context)
{
    return alpha(QuorvixColorsX::colors(context).primary, 10);
}

QFont DesktopUI::font(qreal size, int weight)
{
    return KitFont::font(size, weight);
}

QColor DesktopUI::alpha(QColor color, qreal percent)
{
    color.setAlphaF(percent / 100.0);
    return color;
}

QColor DesktopUI::blend(const QColor& top, const QColor& bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a), 1.0 - (1 - a) * (1 - bottom.alphaF()));
}
