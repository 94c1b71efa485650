/*
 * Shows a page as a centred card that is animated as a picture rather than as live widgets. The
 * card stays hidden during both transitions while paintOverBarrier() draws a grab of it, scaled
 * and faded by the progress. Once opening ends, the live card replaces the picture and only the
 * shadow is painted here.
 */
#include "ui/common/navigation/desktop_sheet_view.h"

#include "ui/base/desktop/desktop_shadow.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/common/navigation/desktop_sheet_route.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kMarginX = 32;
constexpr int kMarginY = 28;
constexpr qreal kRadius = 14;

DesktopShadow cardShadow()
{
    // Elevation 24: a deep, soft black shadow.
    return DesktopShadow{QColor(0, 0, 0, 70), 38, 0, QPointF(0, 11)};
}

}  // namespace

DesktopSheetView::DesktopSheetView(QWidget* page, int maxWidth, QWidget* parent)
    : DesktopModalOverlay(page,
                          {kRadius, kRadius - 1, DesktopSheetRoute::kBarrierOpacity, DesktopSheetRoute::kOpenMs,
                           DesktopSheetRoute::kCloseMs, false},
                          // The page on the page background.
                          [](const QWidget* card) { return QuorvixColorsX::colors(card).pageBackground; }, parent),
      maxWidth_(maxWidth)
{
    setObjectName(QStringLiteral("DesktopSheetView"));
    card()->setObjectName(QStringLiteral("DesktopSheetCard"));
    card()->hide();
}

// A 1000 by 800 area leaves a room of 936 by 744, so a limit of 780 gives a 780 by 640 card at
// (110, 80). A window smaller than the margins gives a size of 0, not a negative one.
QRect DesktopSheetView::cardGeometry(const QRect& area, int maxWidth)
{
    const QRect room = area.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    const int w = std::max(0, std::min(maxWidth, room.width()));
    const int h = std::max(0, std::min(DesktopSheetRoute::kMaxHeight, room.height()));
    return QRect(room.x() + (room.width() - w) / 2, room.y() + (room.height() - h) / 2, w, h);
}

void DesktopSheetView::placeCard()
{
    card()->setGeometry(cardGeometry(rect(), maxWidth_));
}

void DesktopSheetView::openStarting()
{
    // The card is still hidden, so its layout is run by hand to give the page its size before the
    // grab.
    if (auto* l = card()->layout()) l->activate();
    snapshot_ = card()->grab();
    card()->hide();
}

void DesktopSheetView::closeStarting()
{
    // When closing interrupts the opening, the card is still hidden and the opening picture is
    // used for the way back.
    if (card()->isVisible()) snapshot_ = card()->grab();
    card()->hide();
}

void DesktopSheetView::openFinished()
{
    // The picture is dropped because the live card takes over, which also frees its memory.
    snapshot_ = QPixmap();
    placeCard();
    card()->show();
}

void DesktopSheetView::paintOverBarrier(QPainter& p)
{
    const QRectF cardRect = card()->isVisible() ? QRectF(card()->geometry()) : QRectF(cardGeometry(rect(), maxWidth_));
    // The scale is 0.98 at progress 0, 0.99 halfway and 1 when open, always about the card's
    // centre.
    const double scale = DesktopSheetRoute::kStartScale + (1.0 - DesktopSheetRoute::kStartScale) * progress();
    p.setOpacity(progress());
    p.translate(cardRect.center());
    p.scale(scale, scale);
    p.translate(-cardRect.center());
    cardShadow().paint(p, cardRect, kRadius);
    if (!card()->isVisible() && !snapshot_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(cardRect.topLeft(), snapshot_);
    }
}
