/*
 * Shows a text of at most three lines in a tinted, outlined box with an accent bar. The text
 * widget holds the string and the box is painted behind it.
 */
#include "ui/login/login_notice.h"

#include "ui/base/text/tx_text.h"
#include "ui/login/login_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

LoginNotice::LoginNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    TXText::Style style;
    style.size = 13;
    style.weight = 500;
    style.color = LoginPalette::mainText();
    style.maxLines = 3;
    text_ = new TXText(QString(), style, this);
    row->addWidget(text_, 1);
}

void LoginNotice::setText(const QString& text)
{
    text_->setText(text);
}

QString LoginNotice::text() const
{
    return text_->text();
}

void LoginNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Inset by half a pixel so that the 1-wide outline falls inside the widget instead of being
    // cut at its edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(box, LoginPalette::withAlpha(LoginPalette::focus(), 8));
    // The fill is at 8 percent and the outline at 30 percent of the same colour.
    p.setPen(QPen(LoginPalette::withAlpha(LoginPalette::focus(), 30), 1));
    p.drawPath(box);
    // An accent bar along the left edge.
    p.fillRect(QRectF(0, 10, 3, height() - 20), LoginPalette::focus());
}
