/*
 * Draws a rounded card with a shadow and puts the content in a vertical scroll area inside it. The
 * layout insets the content by margin plus padding, the height calculation adds the same amounts
 * back, and the painted card is inset by the margin alone, so these three must stay in step. The
 * reported height follows the content unless a share of the window limits it.
 */
#include "ui/call/sip_call/sip_status_sheet_frame.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_shadow.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Room above and below the card for its shadow.
constexpr int kVerticalMargin = 12;

DesktopShadow cardShadow()
{
    return DesktopShadow{QColor(0, 0, 0, 46), 24, 0, QPointF(0, 8)};
}
}  // namespace

SipStatusSheetFrame::SipStatusSheetFrame(QWidget* content, int maxHeightPercent, QWidget* parent)
    : QWidget(parent), content_(content), scroll_(new QScrollArea(this)), maxHeightPercent_(maxHeightPercent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin + kPadding, kVerticalMargin + kPadding, kSideMargin + kPadding,
                               kVerticalMargin + kPadding);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The viewport and the content must not fill their own background either, or they would cover
    // the card that this frame paints.
    scroll_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    scroll_->setWidget(content_);
    column->addWidget(scroll_);
}

int SipStatusSheetFrame::heightForWidth(int width) const
{
    // A width of 420 leaves 420 - 2 * (20 + 22) = 336 for the content; below 84 it stays at 0.
    const int inner = std::max(0, width - 2 * (kSideMargin + kPadding));
    int h = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
    h += 2 * (kVerticalMargin + kPadding);
    // The limit covers margins and padding too: 78 percent of a window 800 high allows 624.
    if (maxHeightPercent_ < 100 && window()) h = std::min(h, window()->height() * maxHeightPercent_ / 100);
    return h;
}

QSize SipStatusSheetFrame::sizeHint() const
{
    return {420, heightForWidth(420)};
}

QRectF SipStatusSheetFrame::cardRect() const
{
    return QRectF(rect()).adjusted(kSideMargin, kVerticalMargin, -kSideMargin, -kVerticalMargin);
}

void SipStatusSheetFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    cardShadow().paint(p, cardRect(), kRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(QuorvixColorsX::colors(this).cardBackground);
    p.drawRoundedRect(cardRect(), kRadius, kRadius);
}
