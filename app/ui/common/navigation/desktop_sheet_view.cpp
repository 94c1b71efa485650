#include "ui/common/navigation/desktop_sheet_view.h"

#include "ui/base/desktop/desktop_shadow.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_sheet_route.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kMarginX = 32;
constexpr int kMarginY = 28;
constexpr qreal kRadius = 14;

// The card itself: the page on the page background, rounded.
class SheetCard : public QWidget {
public:
    explicit SheetCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QuorvixColorsX::colors(this).pageBackground);
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

DesktopShadow cardShadow()
{
    // Elevation 24: a deep, soft black shadow.
    return DesktopShadow{QColor(0, 0, 0, 70), 38, 0, QPointF(0, 11)};
}

}  // namespace

DesktopSheetView::DesktopSheetView(QWidget* page, int maxWidth, QWidget* parent)
    : QWidget(parent), page_(page), maxWidth_(maxWidth)
{
    setObjectName(QStringLiteral("DesktopSheetView"));
    setFocusPolicy(Qt::StrongFocus);
    card_ = new SheetCard(this);
    card_->setObjectName(QStringLiteral("DesktopSheetCard"));
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
    page->installEventFilter(this);
    card_->hide();
}

QRect DesktopSheetView::cardGeometry(const QRect& area, int maxWidth)
{
    const QRect room = area.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
    const int w = std::max(0, std::min(maxWidth, room.width()));
    const int h = std::max(0, std::min(DesktopSheetRoute::kMaxHeight, room.height()));
    return QRect(room.x() + (room.width() - w) / 2, room.y() + (room.height() - h) / 2, w, h);
}

void DesktopSheetView::open()
{
    card_->setGeometry(cardGeometry(rect(), maxWidth_));
    if (auto* l = card_->layout()) l->activate();
    snapshot_ = card_->grab();
    card_->hide();
    setFocus(Qt::OtherFocusReason);
    animateTo(1.0, DesktopSheetRoute::kOpenMs);
}

void DesktopSheetView::close()
{
    if (closing_) return;
    closing_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (card_->isVisible()) snapshot_ = card_->grab();
    card_->hide();
    animateTo(0.0, DesktopSheetRoute::kCloseMs);
}

void DesktopSheetView::animateTo(double target, int durationMs)
{
    if (animation_) animation_->stop();
    else {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
        connect(animation_, &QVariantAnimation::finished, this, &DesktopSheetView::onFinished);
    }
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->start();
}

void DesktopSheetView::onFinished()
{
    if (closing_) {
        hide();
        deleteLater();
        return;
    }
    progress_ = 1.0;
    snapshot_ = QPixmap();
    card_->setGeometry(cardGeometry(rect(), maxWidth_));
    card_->show();
    update();
}

void DesktopSheetView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor barrier(0, 0, 0);
    barrier.setAlphaF(DesktopSheetRoute::kBarrierOpacity * progress_);
    p.fillRect(rect(), barrier);

    const QRectF cardRect = card_->isVisible() ? QRectF(card_->geometry()) : QRectF(cardGeometry(rect(), maxWidth_));
    const double scale = DesktopSheetRoute::kStartScale + (1.0 - DesktopSheetRoute::kStartScale) * progress_;
    p.setOpacity(progress_);
    p.translate(cardRect.center());
    p.scale(scale, scale);
    p.translate(-cardRect.center());
    cardShadow().paint(p, cardRect, kRadius);
    if (!card_->isVisible() && !snapshot_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(cardRect.topLeft(), snapshot_);
    }
}

void DesktopSheetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    card_->setGeometry(cardGeometry(rect(), maxWidth_));
}

void DesktopSheetView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (AppNavigator* nav = AppNavigator::of(this); nav && nav->topView() == this) nav->maybePop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopSheetView::mousePressEvent(QMouseEvent* event)
{
    // The barrier keeps clicks away from the pages below and closes nothing.
    event->accept();
}

bool DesktopSheetView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == page_ && event->type() == QEvent::Resize) updatePageMask();
    return QWidget::eventFilter(watched, event);
}

void DesktopSheetView::updatePageMask()
{
    if (!page_) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(page_->rect()), kRadius - 1, kRadius - 1);
    page_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
