#include "ui/common/navigation/desktop_bottom_sheet_view.h"

#include "ui/base/desktop/desktop_shadow.h"
#include "ui/common/navigation/app_navigator.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr qreal kRadius = 14;
constexpr double kBarrierOpacity = 0.54;
constexpr int kOpenMs = 250;
constexpr int kCloseMs = 200;
}  // namespace

// The card: the given colour, rounded and clipped.
class BottomSheetCard : public QWidget {
public:
    explicit BottomSheetCard(DesktopBottomSheetView* view) : QWidget(view), view_(view) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor fill = view_->background_ ? view_->background_() : QColor(Qt::transparent);
        if (fill.alpha() == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }

private:
    DesktopBottomSheetView* view_;
};

DesktopBottomSheetView::DesktopBottomSheetView(QWidget* content, std::function<QColor()> background, QWidget* parent)
    : QWidget(parent), content_(content), background_(std::move(background))
{
    setObjectName(QStringLiteral("DesktopBottomSheetView"));
    setFocusPolicy(Qt::StrongFocus);
    card_ = new BottomSheetCard(this);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    content->installEventFilter(this);
}

bool DesktopBottomSheetView::eventFilter(QObject* watched, QEvent* event)
{
    // The content is clipped to the card's rounded shape.
    if (watched == content_ && event->type() == QEvent::Resize && !content_->rect().isEmpty()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(content_->rect()), kRadius, kRadius);
        content_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    return QWidget::eventFilter(watched, event);
}

QRect DesktopBottomSheetView::cardGeometry() const
{
    const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int w = std::max(0, std::min(kMaxWidth, room.width()));
    // Like the toolkit's bottom popup: at most 9/16 of the window high.
    const int maxH = std::min(room.height(), height() * 9 / 16);
    int h = content_ ? content_->heightForWidth(w) : -1;
    if (h < 0) h = card_->sizeHint().height();
    h = std::max(0, std::min(h, maxH));
    return QRect(room.x() + (room.width() - w) / 2, room.bottom() + 1 - h, w, h);
}

void DesktopBottomSheetView::place()
{
    QRect r = cardGeometry();
    // Slides up from below the window edge while opening and closing.
    r.translate(0, static_cast<int>((1.0 - progress_) * (r.height() + kMargin)));
    card_->setGeometry(r);
    update();
}

void DesktopBottomSheetView::open()
{
    place();
    setFocus(Qt::OtherFocusReason);
    animateTo(1.0, kOpenMs);
}

void DesktopBottomSheetView::close()
{
    if (closing_) return;
    closing_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animateTo(0.0, kCloseMs);
}

void DesktopBottomSheetView::animateTo(double target, int durationMs)
{
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            place();
        });
        connect(animation_, &QVariantAnimation::finished, this, [this] {
            if (closing_) {
                hide();
                deleteLater();
            }
        });
    }
    animation_->stop();
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->start();
}

void DesktopBottomSheetView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor barrier(0, 0, 0);
    barrier.setAlphaF(kBarrierOpacity * progress_);
    p.fillRect(rect(), barrier);
    const QColor fill = background_ ? background_() : QColor(Qt::transparent);
    if (fill.alpha() > 0) {
        // Elevation 16, black at 40 %.
        DesktopShadow{QColor(0, 0, 0, 102), 24, -4, QPointF(0, 8)}.paint(p, QRectF(card_->geometry()), kRadius);
    }
}

void DesktopBottomSheetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopBottomSheetView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (AppNavigator* nav = AppNavigator::of(this); nav && nav->topView() == this) nav->maybePop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopBottomSheetView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (card_->geometry().contains(event->position().toPoint())) return;
    if (AppNavigator* nav = AppNavigator::of(this); nav && nav->topView() == this) nav->maybePop();
}

void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder,
                            std::function<QColor()> background)
{
    AppNavigator* nav = AppNavigator::of(context);
    if (!nav || !builder) return;
    QWidget* content = builder();
    if (!content) return;
    nav->pushBottomSheet(content, std::move(background));
}

void showQModalBottomSheet2(QWidget* context, const std::function<QWidget*()>& builder, const QColor& background)
{
    showQModalBottomSheet2(context, builder, [background] { return background; });
}
