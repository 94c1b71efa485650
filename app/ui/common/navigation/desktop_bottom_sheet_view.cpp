/*
 * Shows content as a card at the bottom of the window and slides it in and out. cardGeometry()
 * works out where the card rests, placeCard() shifts that by the progress of the animation, and
 * the functions at the end build the content and push it on the nearest navigator.
 */
#include "ui/common/navigation/desktop_bottom_sheet_view.h"

#include "ui/base/desktop/desktop_shadow.h"
#include "ui/common/navigation/app_navigator.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal kRadius = 14;
constexpr double kBarrierOpacity = 0.54;
constexpr int kOpenMs = 250;
constexpr int kCloseMs = 200;
}  // namespace

DesktopBottomSheetView::DesktopBottomSheetView(QWidget* content, std::function<QColor()> background, QWidget* parent)
    : DesktopModalOverlay(content, {kRadius, kRadius, kBarrierOpacity, kOpenMs, kCloseMs, true},
                          // The card: the given colour.
                          [background = std::move(background)](const QWidget*) {
                              return background ? background() : QColor(Qt::transparent);
                          },
                          parent)
{
    setObjectName(QStringLiteral("DesktopBottomSheetView"));
}

QRect DesktopBottomSheetView::cardGeometry() const
{
    const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int w = std::max(0, std::min(kMaxWidth, room.width()));
    // Like the toolkit's bottom popup: at most 9/16 of the window high.
    const int maxH = std::min(room.height(), height() * 9 / 16);
    const QWidget* content = overlaidPage();
    int h = content ? content->heightForWidth(w) : -1;
    // heightForWidth() gives -1 for content whose height does not depend on its width.
    if (h < 0) h = card()->sizeHint().height();
    h = std::max(0, std::min(h, maxH));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    return QRect(room.x() + (room.width() - w) / 2, room.bottom() + 1 - h, w, h);
}

void DesktopBottomSheetView::placeCard()
{
    // At progress 0 the shift is the card's height plus the margin, which puts its top on the
    // window's lower edge; at 1 it is zero.
    QRect r = cardGeometry();
    // Slides up from below the window edge while opening and closing.
    r.translate(0, static_cast<int>((1.0 - progress()) * (r.height() + kMargin)));
    card()->setGeometry(r);
}

void DesktopBottomSheetView::paintOverBarrier(QPainter& p)
{
    // A fully transparent card gets no shadow, as it would show through.
    if (card()->fillColor().alpha() > 0) {
        // Elevation 16, black at 40 %.
        DesktopShadow{QColor(0, 0, 0, 102), 24, -4, QPointF(0, 8)}.paint(p, QRectF(card()->geometry()), kRadius);
    }
}

void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder,
                            std::function<QColor()> background, AppNavigator::ResultCallback onClosed)
{
    AppNavigator* nav = AppNavigator::of(context);
    if (!nav || !builder) return;
    // Called only once a navigator is found, so no content is built that would have no owner.
    QWidget* content = builder();
    if (!content) return;
    nav->pushBottomSheet(content, std::move(background), std::move(onClosed));
}

void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder, const QColor& background,
                            AppNavigator::ResultCallback onClosed)
{
    showQModalBottomSheet2(context, builder, [background] { return background; }, std::move(onClosed));
}
