#include "ui/message/conversation/chat_bubble.h"

#include "ui/message/conversation/chat_bubble_shape.h"

#include <QEvent>
#include <QPainter>

#include <cmath>
#include <algorithm>

BubbleSpecialOne::BubbleSpecialOne(bool isSender, QWidget* child, bool tail, QColor color, bool isFirstInGroup,
                                   std::optional<int> maxWidth, bool intrinsicWidth, QWidget* sideView,
                                   QWidget* parent)
    : QWidget(parent), isSender_(isSender), child_(child), tail_(tail), color_(color),
      isFirstInGroup_(isFirstInGroup), maxWidth_(maxWidth), intrinsicWidth_(intrinsicWidth), sideView_(sideView)
{
    if (child_) child_->setParent(this);
    if (sideView_) sideView_->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

qreal BubbleSpecialOne::maxContentWidth(qreal available, std::optional<int> maxWidth, qreal windowWidth)
{
    if (maxWidth) return std::max(0, *maxWidth);
    const qreal width = std::isfinite(available) ? available : windowWidth;
    return std::max<qreal>(0, width * kWidthShare);
}

BubbleSpecialOne::Geometry BubbleSpecialOne::arrange(bool isSender, bool isFirstInGroup, int width, QSize content,
                                                     QSize side)
{
    Geometry g;
    const int top = isFirstInGroup ? kFirstSpacing : kSpacing;
    const int bubbleWidth = content.width() + kMargin + kTailMargin;
    const int bubbleHeight = content.height() + 2 * kMargin;
    const int gap = side.isEmpty() ? 0 : kGap;
    if (isSender) {
        const int sideLeft = width - side.width();
        g.side = side.isEmpty() ? QRect() : QRect(QPoint(sideLeft, top), side);
        g.bubble = QRect(sideLeft - gap - bubbleWidth, top, bubbleWidth, bubbleHeight);
        g.content = QRect(g.bubble.left() + kMargin, top + kMargin, content.width(), content.height());
    } else {
        g.side = side.isEmpty() ? QRect() : QRect(QPoint(0, top), side);
        g.bubble = QRect(side.width() + gap, top, bubbleWidth, bubbleHeight);
        g.content = QRect(g.bubble.left() + kTailMargin, top + kMargin, content.width(), content.height());
    }
    g.height = top + std::max(bubbleHeight, side.height()) + kBottomSpacing;
    return g;
}

QSize BubbleSpecialOne::sideSize() const
{
    if (!sideView_ || sideView_->isHidden()) return {};
    return sideView_->sizeHint().expandedTo(sideView_->minimumSize()).boundedTo(sideView_->maximumSize());
}

QSize BubbleSpecialOne::contentSize(int width) const
{
    if (!child_) return {0, 0};
    const int side = sideSize().width();
    // What the row leaves for the bubble, and the content's own limit.
    const int room = std::max(0, width - side - (side > 0 ? kGap : 0) - kMargin - kTailMargin);
    const QWidget* top = window();
    const qreal windowWidth = top && top != this ? top->width() : width;
    const int limit = std::min(room, static_cast<int>(std::floor(maxContentWidth(width, maxWidth_, windowWidth))));
    const QSize hint = child_->sizeHint().expandedTo(child_->minimumSizeHint()).expandedTo(child_->minimumSize());
    int contentWidth = std::min(limit, std::min(hint.width(), child_->maximumWidth()));
    if (!intrinsicWidth_ && (child_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag))
        contentWidth = std::min(limit, child_->maximumWidth());
    contentWidth = std::max(contentWidth, std::min(limit, child_->minimumWidth()));
    if (intrinsicWidth_ && child_->hasHeightForWidth() && limit > 0) {
        // Wrapping content (a text): as narrow as it can be without taking
        // more lines than it needs at the full limit.
        const int lines = child_->heightForWidth(limit);
        int narrow = 1;
        int wide = limit;
        while (narrow < wide) {
            const int middle = (narrow + wide) / 2;
            if (child_->heightForWidth(middle) <= lines) wide = middle;
            else narrow = middle + 1;
        }
        contentWidth = std::max(wide, std::min(limit, child_->minimumWidth()));
    }
    const int height = child_->hasHeightForWidth() ? child_->heightForWidth(contentWidth) : hint.height();
    return {contentWidth, std::max(0, height)};
}

BubbleSpecialOne::Geometry BubbleSpecialOne::geometryFor(int width) const
{
    return arrange(isSender_, isFirstInGroup_, width, contentSize(width), sideSize());
}

int BubbleSpecialOne::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

QSize BubbleSpecialOne::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize BubbleSpecialOne::minimumSizeHint() const
{
    return {0, 0};
}

void BubbleSpecialOne::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void BubbleSpecialOne::place()
{
    const Geometry g = geometryFor(width());
    if (child_) child_->setGeometry(g.content);
    if (sideView_) sideView_->setGeometry(g.side);
}

void BubbleSpecialOne::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool BubbleSpecialOne::event(QEvent* event)
{
    // A content or side view that changed its size moves the bubble.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        update();
    }
    return QWidget::event(event);
}

void BubbleSpecialOne::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SpecialChatBubbleOne(color_, isSender_, tail_).paint(painter, geometryFor(width()).bubble);
}
