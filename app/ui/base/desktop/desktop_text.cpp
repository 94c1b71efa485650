#include "ui/base/desktop/desktop_text.h"

#include <QPainter>

DesktopText::DesktopText(const QString& text, StyleFn style, QWidget* parent)
    : QWidget(parent), text_(text), style_(std::move(style))
{
    setFont(style_(this).font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DesktopText::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void DesktopText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize DesktopText::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize DesktopText::minimumSizeHint() const
{
    return {0, QFontMetrics(font()).height()};
}

void DesktopText::paintEvent(QPaintEvent*)
{
    const DesktopTextStyle style = style_(this);
    QPainter p(this);
    p.setFont(style.font);
    p.setPen(style.color);
    const QString shown = QFontMetrics(style.font).elidedText(text_, Qt::ElideRight, width());
    p.drawText(rect(), static_cast<int>(alignment_), shown);
}
