/*
 * Sizes, places and paints a dialog's card, and hands dialog content to the navigator. The base
 * class moves the progress value and calls placeCard() and paintOverBarrier() as it changes, so
 * both work from progress() and keep no state of their own.
 */
#include "ui/common/navigation/desktop_dialog_view.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_shadow.h"
#include "ui/common/navigation/app_navigator.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr double kBarrierOpacity = 0.54;
constexpr int kOpenMs = 160;
constexpr int kCloseMs = 120;
// The card rises this far while it opens.
constexpr int kRise = 12;
}  // namespace

DesktopDialogView::DesktopDialogView(QWidget* content, QSize maxSize, QWidget* parent)
    : DesktopModalOverlay(content, {kRadius, kRadius - 1, kBarrierOpacity, kOpenMs, kCloseMs, true},
                          [](const QWidget* card) { return QuorvixColorsX::colors(card).popupBackground; }, parent),
      maxSize_(maxSize)
{
    setObjectName(QStringLiteral("DesktopDialogView"));
}

QRect DesktopDialogView::cardGeometry() const
{
    const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int w = std::max(0, std::min(maxSize_.width(), room.width()));
    const QWidget* content = overlaidPage();
    // Content without height-for-width answers -1 and falls back to the larger of its two height
    // hints. In a 1000 by 700 window the room is 952 by 652, so a 400 wide limit and a content
    // height of 200 put the card at (300, 250).
    int h = content ? content->heightForWidth(w) : -1;
    if (h < 0 && content) h = std::max(content->sizeHint().height(), content->minimumSizeHint().height());
    h = std::max(0, std::min({h, maxSize_.height(), room.height()}));
    return QRect(room.x() + (room.width() - w) / 2, room.y() + (room.height() - h) / 2, w, h);
}

void DesktopDialogView::placeCard()
{
    QRect r = cardGeometry();
    // The card sits 12 lower at progress 0, 6 lower at 0.5 and in its place at 1.
    r.translate(0, static_cast<int>((1.0 - progress()) * kRise));
    card()->setGeometry(r);
}

void DesktopDialogView::paintOverBarrier(QPainter& p)
{
    p.setOpacity(progress());
    DesktopShadow{QColor(0, 0, 0, 80), 30, -2, QPointF(0, 10)}.paint(p, QRectF(card()->geometry()), kRadius);
    p.setOpacity(1.0);
}

bool showDesktopDialog(QWidget* context, QWidget* content, QSize maxSize, std::function<void(const QVariant&)> onResult)
{
    AppNavigator* nav = AppNavigator::of(context);
    if (!content) return false;
    if (!nav) {
        // The caller gave the content away, so it is released here when no navigator can take it.
        content->deleteLater();
        return false;
    }
    nav->pushDialog(content, maxSize, std::move(onResult));
    return true;
}
