/*
 * Draws a button as plain text and runs the given action on a click, which QAbstractButton
 * detects. An empty action is skipped.
 */
#include "ui/login/login_link.h"

#include "ui/base/kit_font.h"
#include "ui/login/login_palette.h"

#include <QFontMetrics>
#include <QPainter>

LoginLink::LoginLink(const QString& text, std::function<void()> action, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(KitFont::font(font(), 12, 500));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize LoginLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 2 spare in both directions, so the text isn't tight against the edge and the focus
    // line.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

void LoginLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(LoginPalette::focus());
    p.drawText(rect(), Qt::AlignCenter, text());
    // The underline marks keyboard focus, as a click doesn't focus the link.
    if (hasFocus()) {
        p.setPen(QPen(LoginPalette::withAlpha(LoginPalette::focus(), 50), 1));
        p.drawLine(QPointF(1, height() - 0.5), QPointF(width() - 1, height() - 0.5));
    }
}
