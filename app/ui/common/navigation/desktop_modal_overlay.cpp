/*
 * Runs a modal view from opening to deletion: open() and close() both go through animateTo(), and
 * each animation step stores the progress, lets the subclass place the card and repaints the
 * barrier. When the animation ends, onFinished() reads closing_ to tell an opened view from one to
 * delete. User input never calls close() here: Escape and barrier clicks go through dismiss() to
 * the navigator.
 */
#include "ui/common/navigation/desktop_modal_overlay.h"

#include "ui/common/navigation/app_navigator.h"
#include "ui/common/navigation/desktop_barrier_listener.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

DesktopModalOverlay::DesktopModalOverlay(QWidget* page, const Look& look, DesktopRoundedCard::Fill cardFill,
                                         QWidget* parent)
    : QWidget(parent), page_(page), look_(look)
{
    setFocusPolicy(Qt::StrongFocus);
    card_ = new DesktopRoundedCard(look_.cardRadius, std::move(cardFill), this);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
    // The filter sees the page's resizes, which need a new mask, and its layout requests, which
    // may change the card's height.
    page->installEventFilter(this);
}

DesktopModalOverlay::~DesktopModalOverlay()
{
    // The subclass that places the card is gone already.
    if (page_) page_->removeEventFilter(this);
}

void DesktopModalOverlay::open()
{
    placeCard();
    openStarting();
    setFocus(Qt::OtherFocusReason);
    animateTo(1.0, look_.openMs);
}

void DesktopModalOverlay::close()
{
    // closing_ is never reset, so a second call neither restarts the transition nor repeats
    // closeStarting().
    if (closing_) return;
    closing_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    closeStarting();
    animateTo(0.0, look_.closeMs);
}

void DesktopModalOverlay::animateTo(double target, int durationMs)
{
    // A stopped run does not emit finished, so closing during the opening never reaches
    // openFinished(). The new run starts from the current progress: closing at 0.4 goes from 0.4
    // to 0 without a jump.
    if (animation_) animation_->stop();
    else {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            placeCard();
            update();
        });
        connect(animation_, &QVariantAnimation::finished, this, &DesktopModalOverlay::onFinished);
    }
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->start();
}

void DesktopModalOverlay::onFinished()
{
    if (closing_) {
        hide();
        // This runs inside a signal of the animation, a child of the view, so deletion has to wait
        // for the event loop.
        deleteLater();
        return;
    }
    progress_ = 1.0;
    openFinished();
    update();
}

void DesktopModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor barrier(0, 0, 0);
    // The barrier fades with the progress: an opacity of 0.54 gives an alpha of 0.27 halfway.
    barrier.setAlphaF(look_.barrierOpacity * progress_);
    p.fillRect(rect(), barrier);
    paintOverBarrier(p);
}

void DesktopModalOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void DesktopModalOverlay::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier held is left to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopModalOverlay::mousePressEvent(QMouseEvent* event)
{
    // The barrier keeps clicks away from the routes below.
    event->accept();
    // A press on the card that the page did not take also arrives here; it is swallowed without
    // counting as a barrier click.
    if (card_->geometry().contains(event->position().toPoint())) return;
    if (look_.closesOnBarrierClick) dismiss();
    else if (auto* listener = dynamic_cast<DesktopBarrierListener*>(page_.data())) listener->barrierClicked();
}

void DesktopModalOverlay::dismiss()
{
    // A view covered by another route ignores the request, since maybePop() would act on the route
    // above it.
    if (AppNavigator* nav = AppNavigator::of(this); nav && nav->topView() == this) nav->maybePop();
}

bool DesktopModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == page_ && event->type() == QEvent::Resize) updatePageMask();
    // The page's content changed its size (a notice appeared): the card
    // follows, rather than squeezing the page into its first height.
    if (watched == page_ && event->type() == QEvent::LayoutRequest) placeCard();
    return QWidget::eventFilter(watched, event);
}

void DesktopModalOverlay::updatePageMask()
{
    // The page is clipped to the card's rounded shape.
    if (!page_ || page_->rect().isEmpty()) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(page_->rect()), look_.pageMaskRadius, look_.pageMaskRadius);
    // A widget mask has whole-pixel edges, so the curve is reduced to an integer polygon.
    page_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
