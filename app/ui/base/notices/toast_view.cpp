#include "ui/base/notices/toast_view.h"

#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/kit_font.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kMargin = 48;
constexpr int kPadH = 20;
constexpr int kPadV = 12;
constexpr int kRadius = 8;
} // namespace

ToastView::ToastView(const QString& message, const Look& look, QWidget* window)
    : QWidget(window), message_(message), look_(look)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(KitFont::font(font(), look_.fontSize));
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
}

QRect ToastView::cardRect() const
{
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetrics metrics(font());
    const int maxText = std::max(0, area.width() - 2 * kPadH);
    const QRect textBounds = metrics.boundingRect(QRect(0, 0, maxText, 10000), Qt::AlignCenter | Qt::TextWordWrap, message_);
    const QSize card(std::min(area.width(), textBounds.width() + 2 * kPadH), textBounds.height() + 2 * kPadV);
    int y = area.bottom() - card.height() + 1;
    if (look_.gravity == Gravity::top) y = area.top();
    else if (look_.gravity == Gravity::center) y = area.top() + (area.height() - card.height()) / 2;
    const int x = area.left() + (area.width() - card.width()) / 2;
    return {QPoint(x, y), card};
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect();
    DesktopRoundedCard::paint(painter, QRectF(card), kRadius, look_.background);
    painter.setPen(look_.textColor);
    painter.setFont(font());
    painter.drawText(card.adjusted(kPadH, kPadV, -kPadH, -kPadV), Qt::AlignCenter | Qt::TextWordWrap, message_);
}

bool ToastView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ZOrderChange) raise();
    }
    return QWidget::eventFilter(watched, event);
}
