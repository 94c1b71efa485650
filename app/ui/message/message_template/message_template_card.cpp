#include "ui/message/message_template/message_template_card.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

QFont titleFont()
{
    return KitFont::font(14, 700);
}

QFont bodyFont()
{
    return KitFont::font(14);
}

}  // namespace

MessageTemplateCard::MessageTemplateCard(const MessageTemplateModel& model, std::function<void()> onTap,
                                         QWidget* parent)
    : QWidget(parent), model_(model), onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("MessageTemplateCard"));
    setCursor(model_.fits ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(model_.messageTitle);
}

QColor MessageTemplateCard::backgroundColor() const
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    if (model_.fits) return c.primaryTint;
    QColor tint = c.error;
    tint.setAlphaF(0.20);
    return tint;
}

QColor MessageTemplateCard::titleColor() const
{
    const QuorvixColors& c = QuorvixColorsX::colors(this);
    return model_.fits ? c.textPrimary : c.textDisabled;
}

QColor MessageTemplateCard::textColor() const
{
    return titleColor();
}

int MessageTemplateCard::lineHeight() const
{
    return QFontMetrics(bodyFont()).lineSpacing();
}

QString MessageTemplateCard::titleLine(int width) const
{
    return QFontMetrics(titleFont()).elidedText(model_.messageTitle, Qt::ElideRight, width);
}

MessageTemplateCard::TextLines MessageTemplateCard::textLines(int width) const
{
    TextLines out;
    if (model_.messageText.isEmpty() || width <= 0) return out;
    QTextLayout layout(model_.messageText, bodyFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (count == kMaxTextLines) {
            out.overflow = true;
            break;
        }
        QString piece = model_.messageText.mid(line.textStart(), line.textLength());
        // A line break ends its line; it is not drawn.
        while (piece.endsWith(QLatin1Char('\n')) || piece.endsWith(QChar(QChar::LineSeparator))) piece.chop(1);
        out.lines.append(piece);
        ++count;
    }
    layout.endLayout();
    return out;
}

bool MessageTemplateCard::textOverflows() const
{
    return textLines(width() - 2 * kPadding).overflow;
}

int MessageTemplateCard::heightForWidth(int width) const
{
    const int inner = width - 2 * kPadding;
    const int title = QFontMetrics(titleFont()).lineSpacing();
    const int lines = int(textLines(inner).lines.size());
    return kPadding + title + (lines > 0 ? kTitleGap + lines * lineHeight() : 0) + kPadding;
}

QSize MessageTemplateCard::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

QSize MessageTemplateCard::minimumSizeHint() const
{
    return QSize(120, heightForWidth(120));
}

void MessageTemplateCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const int inner = width() - 2 * kPadding;
    int y = kPadding;
    p.setFont(titleFont());
    p.setPen(titleColor());
    const int titleHeight = QFontMetrics(titleFont()).lineSpacing();
    p.drawText(QRect(kPadding, y, inner, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, titleLine(inner));
    y += titleHeight + kTitleGap;

    const TextLines text = textLines(inner);
    p.setFont(bodyFont());
    const int lh = lineHeight();
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QRect line(kPadding, y, inner, lh);
        const bool last = i == text.lines.size() - 1;
        if (last && text.overflow) {
            // The last line fades out towards its end.
            QLinearGradient fade(line.left(), 0, line.right(), 0);
            const QColor color = textColor();
            QColor clear = color;
            clear.setAlpha(0);
            fade.setColorAt(0, color);
            fade.setColorAt(0.7, color);
            fade.setColorAt(1, clear);
            p.setPen(QPen(QBrush(fade), 1));
        } else {
            p.setPen(textColor());
        }
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.lines.at(i));
        y += lh;
    }
}

void MessageTemplateCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}
